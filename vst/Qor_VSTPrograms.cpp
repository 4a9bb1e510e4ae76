// SPDX-License-Identifier: GPL-3.0-or-later
#include "vst/Qor_VSTPrograms.h"

#include <algorithm>

#include "common/Qor_Exception.h"
#include "common/Qor_Common.h"

// A program holds parameter values and a chunk stream, and the collection's owner decides which
// mode applies. Outside chunk mode the constructor sizes the value list from the owner's
// declaration count, so the owner must be able to answer both calls while a program is being
// added. Bulk writes from Assign, SetParameters and CopyParameters go through SetParameter, which
// checks mode and range for each value.
TCustomVstProgram::TCustomVstProgram(TCustomVstPrograms& Collection) : FCollection(Collection) {
  if (!Collection.Owner().ChunkMode()) SetParameterCount(Collection.Owner().ParameterCount());
}

int32_t TCustomVstProgram::Index() const { return FCollection.IndexOf(*this); }

TObject* TCustomVstProgram::VSTModule() const { return FCollection.Owner().VSTModule(); }

void TCustomVstProgram::Assign(const TCustomVstProgram& Source) {
  // An empty list or chunk in the source leaves this program's own in place.
  if (!Source.FParameter.empty()) {
    FParameter.resize(Source.FParameter.size());
    for (std::size_t Index = 0; Index < Source.FParameter.size(); ++Index)
      SetParameter(static_cast<int32_t>(Index), Source.FParameter[Index].Load());
  }
  if (Source.FChunkData.Size() > 0) FChunkData = Source.FChunkData;
  OnInitialize = Source.OnInitialize;
  OnStoreChunk = Source.OnStoreChunk;
  OnLoadChunk = Source.OnLoadChunk;
  SetDisplayName(Source.FDisplayName);
}

void TCustomVstProgram::SetDisplayName(const std::string& Value) {
  FDisplayName = std::string(Utf8Prefix(Value, kStoredProgramNameLimit));
}

void TCustomVstProgram::SetParameterCount(int32_t Value) {
  FParameter.resize(static_cast<std::size_t>(std::max(Value, 0)));
}

float TCustomVstProgram::Parameter(int32_t Index) const {
  // The list is sized separately from the declarations, so both bounds count: with 8 values held
  // and 5 declarations, index 6 reads 0.
  if (Index < 0 || Index >= FCollection.Owner().ParameterCount() || Index >= ParameterCount()) return 0.0f;
  return FParameter[static_cast<std::size_t>(Index)].Load();
}

void TCustomVstProgram::SetParameter(int32_t Index, float Value) {
  if (FCollection.Owner().ChunkMode()) return;
  if (Index < 0 || Index >= FCollection.Owner().ParameterCount() || Index >= ParameterCount()) return;
  FParameter[static_cast<std::size_t>(Index)].Store(Value);
}

void TCustomVstProgram::SetParameters(const std::vector<float>& Values) {
  if (Values.empty()) return;
  // Checked before the first write, so a mismatch leaves the values untouched. A shorter list is
  // accepted: 3 values for a program of 8 write only indices 0 to 2.
  if (Values.size() > FParameter.size())
    throw Exception(FormatText("Parameter mismatch (%d)", static_cast<int>(Values.size())));
  for (std::size_t Index = 0; Index < Values.size(); ++Index) SetParameter(static_cast<int32_t>(Index), Values[Index]);
}

std::vector<float> TCustomVstProgram::Parameters() const {
  std::vector<float> Values(FParameter.size());
  std::transform(FParameter.begin(), FParameter.end(), Values.begin(),
                 [](const TSharedFloat& Value) { return Value.Load(); });
  return Values;
}

void TCustomVstProgram::CopyParameters(int32_t ProgramNr) { SetParameters(FCollection[ProgramNr].Parameters()); }

TCustomVstProgram& TCustomVstPrograms::Add() { return Insert(Count()); }

TCustomVstProgram& TCustomVstPrograms::Insert(int32_t Index) {
  auto& Item = InsertAt(Index, [this](int32_t) { return std::make_unique<TVstProgram>(*this); });
  // Comes after the insertion so that the count includes the new program.
  FOwner.ProgramCreated(Count());
  return Item;
}
