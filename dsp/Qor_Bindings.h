// SPDX-License-Identifier: GPL-3.0-or-later
// Process-wide kernel pointers bound to the best version the processor runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "common/Qor_EnumSet.h"
#include "dsp/Qor_ProcessorInfo.h"

enum TProcessorFeature : std::uint8_t {
  pfMMX = 0,
  pfEMMX,
  pf3DNow,
  pf3DNowExt,
  pfCMOV,
  pfSSE,
  pfSSE2,
  pfSSE3,
  pfSSE3x,
  pfSSE4A,
  pfSSE4B,
  pfSSE5,
  pfAVX,
  // Needed by the vectorised kernels of this system; detected for every
  // vendor whose reader knows extensions.
  pfAVX2,
  pfFMA
};
using TProcessorFeatures = TEnumSet<TProcessorFeature, std::uint16_t>;

// The feature set a processor description yields.
TProcessorFeatures FeaturesOf(const TProcessorInfo& info);
// The features of the running processor, fixed for the process.
TProcessorFeatures ProcessorFeatures();

// Every code pointer is stored as this type and converted back to the
// binding's own type before it is written (a round trip the language allows).
using TCodePointer = void (*)();

template <class TFunction>
concept FunctionPointer = std::is_pointer_v<TFunction> && std::is_function_v<std::remove_pointer_t<TFunction>>;

struct TFunctionVersion {
  TCodePointer Proc;
  TProcessorFeatures RequiredFeatures;
  std::uint8_t MemoryAlignment;  // recorded, not used for the choice
};

// The part of a binding that does not depend on the function's type.
class TCustomFunctionBinding {
 public:
  TCustomFunctionBinding(const TCustomFunctionBinding&) = delete;
  TCustomFunctionBinding& operator=(const TCustomFunctionBinding&) = delete;
  virtual ~TCustomFunctionBinding();

  // The last registered version whose required features are all available
  // wins; with none the variable keeps its value.
  void Rebind(TProcessorFeatures availableFeatures);
  void RebindProcessorSpecific() { Rebind(ProcessorFeatures()); }
  // Drops the versions; the variable keeps what it points at.
  void Clear() { FFunctions.clear(); }

  std::size_t Count() const { return FFunctions.size(); }
  const TFunctionVersion& Entry(std::size_t index) const { return FFunctions.at(index); }
  const void* Prototype() const { return FPrototype; }
  TCodePointer DefaultProc() const { return FDefaultProc; }
  bool HasVersion(TCodePointer proc) const;

 protected:
  TCustomFunctionBinding(void* prototype, TCodePointer defaultProc);
  void AddVersion(TCodePointer proc, TProcessorFeatures requiredFeatures, std::uint8_t memoryAlignment) {
    FFunctions.push_back({proc, requiredFeatures, memoryAlignment});
  }
  virtual void Install(TCodePointer proc) = 0;

 private:
  std::vector<TFunctionVersion> FFunctions;
  TCodePointer FDefaultProc;
  void* FPrototype;
};

// Binds the variable `*prototype`, through which callers call, to one of the
// registered versions. Registration order is the order of preference.
template <FunctionPointer TFunction>
class TFunctionBinding final : public TCustomFunctionBinding {
 public:
  TFunctionBinding(TFunction* prototype, TFunction defaultProc)
      : TCustomFunctionBinding(prototype, reinterpret_cast<TCodePointer>(defaultProc)) {
    *prototype = defaultProc;
  }

  void Add(TFunction proc, TProcessorFeatures requiredFeatures = {}, std::uint8_t memoryAlignment = 1) {
    AddVersion(reinterpret_cast<TCodePointer>(proc), requiredFeatures, memoryAlignment);
  }

 private:
  void Install(TCodePointer proc) override {
    *static_cast<TFunction*>(const_cast<void*>(Prototype())) = reinterpret_cast<TFunction>(proc);
  }
};

// A group of bindings (not owned) that is rebound together.
class TFunctionBindingList {
 public:
  TFunctionBindingList();
  ~TFunctionBindingList();
  TFunctionBindingList(const TFunctionBindingList&) = delete;
  TFunctionBindingList& operator=(const TFunctionBindingList&) = delete;

  void AddBinding(TCustomFunctionBinding* binding) { FList.push_back(binding); }
  bool HasBinding(const TCustomFunctionBinding* binding) const;
  void RemoveBinding(const TCustomFunctionBinding* binding);
  std::size_t Count() const { return FList.size(); }

  // The first binding whose variable lives at `prototype`.
  TCustomFunctionBinding* GetBindingByPointer(const void* prototype) const;
  // The first binding with `proc` among its versions.
  TCustomFunctionBinding* GetBindingByPointer(TCodePointer proc) const;
  template <FunctionPointer TFunction>
    requires(!std::is_same_v<TFunction, TCodePointer>)
  TCustomFunctionBinding* GetBindingByPointer(TFunction proc) const {
    return GetBindingByPointer(reinterpret_cast<TCodePointer>(proc));
  }

  void Rebind(TProcessorFeatures availableFeatures);
  void RebindProcessorSpecific() { Rebind(ProcessorFeatures()); }

 private:
  std::vector<TCustomFunctionBinding*> FList;
};

// Every binding and every binding list that exists in the process.
const std::vector<TCustomFunctionBinding*>& RegisteredBindings();
const std::vector<TFunctionBindingList*>& RegisteredBindingLists();
