// SPDX-License-Identifier: GPL-3.0-or-later
// Programs: named sets of parameter values, or in chunk mode opaque streams
// that the module fills and reads itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/Qor_Classes.h"
#include "common/Qor_MemoryStream.h"
#include "common/Qor_OwnedItems.h"
#include "vst/Qor_SharedFloat.h"

// Our own limit on a stored program name, in bytes; hosts may ask for the
// interface's kVstMaxProgNameLen.
constexpr std::size_t kStoredProgramNameLimit = 50;

using TChunkEvent = TDelegate<void(TObject* Sender, int32_t Index, bool isPreset)>;

// The VST 2.4 record a host passes before it loads a bank or a program.
struct TVstPatchChunkInfo {
  int32_t Version;
  int32_t PluginUniqueID;
  int32_t PluginVersion;
  int32_t NumElements;
  char Future[48];
};
static_assert(sizeof(TVstPatchChunkInfo) == 64);

class TCustomVstPrograms;

// What the programs need from the module that owns them.
class IVstProgramOwner {
 public:
  virtual TObject* VSTModule() = 0;
  // The number of parameter declarations.
  virtual int32_t ParameterCount() = 0;
  // Chunk mode: the programs hold streams instead of values.
  virtual bool ChunkMode() = 0;
  // Runs after every program created, with the new count.
  virtual void ProgramCreated(int32_t Count) = 0;

 protected:
  ~IVstProgramOwner() = default;
};

class TCustomVstProgram : public TObject {
 public:
  explicit TCustomVstProgram(TCustomVstPrograms& Collection);

  // Copies values or chunk, the callbacks and last the name.
  void Assign(const TCustomVstProgram& Source);

  int32_t Index() const;
  TObject* VSTModule() const;

  const std::string& DisplayName() const { return FDisplayName; }
  void SetDisplayName(const std::string& Value);

  int32_t ParameterCount() const { return static_cast<int32_t>(FParameter.size()); }
  void SetParameterCount(int32_t Value);
  // 0 for an index the program does not hold.
  float Parameter(int32_t Index) const;
  // Ignored in chunk mode and for an index outside the declarations.
  void SetParameter(int32_t Index, float Value);
  // Raises "Parameter mismatch (%d)" for more values than the program holds.
  void SetParameters(const std::vector<float>& Values);
  void CopyParameters(int32_t ProgramNr);
  // A copy of the values, one by one.
  std::vector<float> Parameters() const;

  TMemoryStream& Chunk() { return FChunkData; }

  TNotifyEvent OnInitialize;
  TChunkEvent OnStoreChunk;
  TChunkEvent OnLoadChunk;

 private:
  TCustomVstPrograms& FCollection;
  std::string FDisplayName = "Init";
  std::vector<TSharedFloat> FParameter;
  TMemoryStream FChunkData;
};

class TVstProgram : public TCustomVstProgram {
 public:
  using TCustomVstProgram::TCustomVstProgram;
};

class TCustomVstPrograms : public TOwnedItems<TCustomVstProgram> {
 public:
  explicit TCustomVstPrograms(IVstProgramOwner& Owner) : FOwner(Owner) {}

  TCustomVstProgram& Add();
  TCustomVstProgram& Insert(int32_t Index);
  IVstProgramOwner& Owner() const { return FOwner; }

 private:
  IVstProgramOwner& FOwner;
};
