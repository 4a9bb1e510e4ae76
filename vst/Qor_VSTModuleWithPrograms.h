// SPDX-License-Identifier: GPL-3.0-or-later
// The module layer for parameters and programs: declarations and values,
// the host's parameter requests and texts, programs, state chunks and the
// parameter categories.
#pragma once

#include <string>
#include <vector>

#include "vst/Qor_EditorController.h"
#include "vst/Qor_SharedFloat.h"
#include "vst/Qor_VSTModuleWithMidi.h"
#include "vst/Qor_VSTParameters.h"
#include "vst/Qor_VSTPrograms.h"

using TGetChunkParameterEvent = TDelegate<float(TObject* Sender, int32_t Index)>;
using TOnBeginLoadBankEvent = TDelegate<void(TObject* Sender, const TVstPatchChunkInfo& PatchChunkInfo)>;
using TOnBeginLoadProgramEvent = TOnBeginLoadBankEvent;

class TVSTModuleWithPrograms : public TVSTModuleWithMidi,
                               public IVstParameterOwner,
                               public IVstProgramOwner,
                               public IEditorController {
 public:
  TVSTModuleWithPrograms();
  ~TVSTModuleWithPrograms() override;

  void SetDeclaredProperty(const TDeclaredProperty& property) override;
  void BeginReadDeclaration() override;
  void EndReadDeclaration() override;

  TCustomVstParameterProperties& ParameterProperties() { return FParameterProperties; }
  TCustomVstParameterCategories& Categories() { return FParameterCategories; }
  TCustomVstPrograms& Programs() { return FPrograms; }
  // Counts the declarations, while FEffect.numParams is the copy the host sees, updated in
  // ParameterCountChanged.
  int32_t numParams() const { return FParameterProperties.Count(); }
  int32_t numPrograms() const { return FPrograms.Count(); }
  // Read from the effect flags on each call, so changing the flag changes at once where values are
  // read and written.
  bool IsChunkMode() const { return (GetFlags() & EffFlagBit(effFlagsProgramChunks)) != 0; }

  // Real parameter values; the index must name a declaration.
  float Parameter(int32_t Index) override;
  virtual void SetParameter(int32_t Index, float Value);
  // As if the user moved it: the value, then the host's automation notice.
  void SetParameterAutomated(int32_t Index, float Value) override;
  bool StringToParameter(int32_t Index, const std::string& Text);
  void SetParameterCount(int32_t Value);

  int32_t CurrentProgram() const { return FCurProgram; }
  // An index out of range is ignored without an exception.
  virtual void SetCurrentProgram(int32_t Value);
  // Needs a selected program, since it uses the current index without checking it. An exception
  // while the values are applied is swallowed, and the display is refreshed all the same.
  virtual void ApplyCurrentProgram();
  virtual std::string CurrentProgramName() const;
  virtual void SetCurrentProgramName(const std::string& Value);
  // Throws if there are more values than declared parameters.
  virtual void SetProgramParameters(int32_t ProgramIndex, const std::vector<float>& Parameters);

  float HostCallGetParameter(int32_t index) override;
  void HostCallSetParameter(int32_t index, float value) override;
  intptr_t HostCallSetProgram(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallGetProgram(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallSetProgramName(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallGetProgramName(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallGetParamLabel(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallGetParamDisplay(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallGetParamName(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallEditOpen(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  // Returns the size in bytes and puts the address of the data in Ptr, or returns 0 when there is
  // no program to store.
  intptr_t HostCallGetChunk(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallSetChunk(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallCanBeAutomated(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallString2Parameter(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallGetNumProgramCategories(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallGetProgramNameIndexed(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallVendorSpecific(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallGetParameterProperties(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallBeginSetProgram(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallEndSetProgram(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallBeginLoadBank(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallBeginLoadProgram(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;

  // Runs for each value set through SetParameter and again when an editor opens outside chunk
  // mode, so a handler must cope with values that have not changed.
  TParameterChangeEvent OnParameterChange;
  // Raised when the host sets a parameter index that has no declaration.
  TNotifyEvent OnParameterSizeFailed;
  // Supplies the values in chunk mode; without it the host reads every parameter as real value 0.
  TGetChunkParameterEvent OnGetChunkParameter;
  TNotifyEvent OnBeforeProgramChange;
  TNotifyEvent OnAfterProgramChange;
  TNotifyEvent OnBeginSetProgram;
  TNotifyEvent OnEndSetProgram;
  // Informs the module about the data on offer; whether it is accepted depends on the unique id
  // alone.
  TOnBeginLoadBankEvent OnBeginLoadBank;
  TOnBeginLoadProgramEvent OnBeginLoadProgram;

 protected:
  // IVstParameterOwner and IVstProgramOwner.
  TObject* VSTModule() override { return this; }
  TCustomVstParameterCategories* ParameterCategories() override { return &FParameterCategories; }
  void ParameterCountChanged(int32_t Count) override;
  int32_t ParameterCount() override { return numParams(); }
  bool ChunkMode() override { return IsChunkMode(); }
  void ProgramCreated(int32_t Count) override;

 private:
  // Raises "Index out of bounds (%d)" for an index no parameter has.
  void CheckParameterIndex(int32_t Index) const;
  // Each parameter text goes to the host zero-terminated within this many bytes.
  void CopyParameterText(const std::string& Text, void* Ptr) const;
  std::string ParameterDisplay(int32_t Index);
  // Value is both input and output: the caller stores what the handlers leave in it.
  void RunParameterCallbacks(TCustomVstParameterProperty& Declaration, int32_t Index, float& Value);
  intptr_t CopyProgramName(const TCustomVstProgram& Program, void* Ptr) const;
  intptr_t StoreBankImage(void* Ptr);
  // Returns false, with no program touched, if the image does not hold a complete record for each
  // program.
  bool LoadBankImage(const uint8_t* Image, std::size_t Size);
  intptr_t CheckPatchChunkInfo(void* Ptr, const TOnBeginLoadBankEvent& Callback);
  intptr_t VendorParameterDisplay(int32_t Index, void* Ptr, float Value);
  void SynchroniseEditor();
  void ApplyParameterDeclaration(TCustomVstParameterProperty& Parameter, const TDeclaredItem& Item);
  void ApplyProgramDeclaration(TCustomVstProgram& Program, const TDeclaredItem& Item);

  TCustomVstParameterProperties FParameterProperties{*this};
  // Takes a reference to FParameterProperties, so it has to stay declared after it: members are
  // built in declaration order and destroyed in reverse.
  TCustomVstParameterCategories FParameterCategories{FParameterProperties};
  TCustomVstPrograms FPrograms{*this};
  // One slot per declared parameter, also kept at full size while programs or chunks hold the
  // values.
  std::vector<TSharedFloat> FParameter;
  // Stays at -1 until the first program is created, and is tested before it is used as an index.
  int32_t FCurProgram = -1;
  // Keeps the last bank image alive after StoreBankImage returns, because the host reads it
  // through the pointer it was given.
  TMemoryStream FChunkData;
};
