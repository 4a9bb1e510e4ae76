// SPDX-License-Identifier: GPL-3.0-or-later
// Shell plug-ins: several plug-ins behind one library, enumerated by the host
// and selected by unique ID while the module connects.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/Qor_Classes.h"
#include "common/Qor_OwnedItems.h"
#include "vst/Qor_VSTEffect.h"

// Our own limit on a stored shell entry name, in bytes.
constexpr std::size_t kStoredShellPluginNameLimit = 50;

// The unique ID's four characters, first character first.
using TShellUniqueID = std::array<char, 4>;
using TUIDInstantiateEvent = TDelegate<void(TObject* Sender, TShellUniqueID UID)>;

class TCustomVstShellPlugins;

class TCustomVstShellPlugin {
 public:
  explicit TCustomVstShellPlugin(TCustomVstShellPlugins& Collection) : FCollection(Collection) {}

  TObject* VSTModule() const;

  const std::string& DisplayName() const { return FDisplayName; }
  void SetDisplayName(const std::string& Value);
  const TShellUniqueID& UniqueID() const { return FUniqueID; }
  // The first four characters; a shorter text leaves the remaining ones unchanged.
  void SetUniqueID(const std::string& Value);
  // The ID as the host exchanges it: the four characters, least significant byte first.
  int32_t UniqueIDValue() const;

  // -1 keeps the module's own value when the entry is selected.
  int32_t NumInputs = -1;
  int32_t NumOutputs = -1;
  int32_t NumParams = -1;
  int32_t NumPrograms = -1;
  TVstPluginCategory PlugCategory = vpcUnknown;
  TUIDInstantiateEvent OnInstanciate;

 private:
  TCustomVstShellPlugins& FCollection;
  std::string FDisplayName = "Init";
  TShellUniqueID FUniqueID = {0, 0, 0, 0};
};

class TCustomVstShellPlugins : public TOwnedItems<TCustomVstShellPlugin> {
 public:
  explicit TCustomVstShellPlugins(TObject& Module) : FModule(Module) {}

  TCustomVstShellPlugin& Add();
  // The first entry with that ID as the host exchanges it; null when none has it.
  TCustomVstShellPlugin* FindByUniqueID(int32_t Value);
  TObject& VSTModule() const { return FModule; }

 private:
  TObject& FModule;
};
