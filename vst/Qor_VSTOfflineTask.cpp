// SPDX-License-Identifier: GPL-3.0-or-later
#include "vst/Qor_VSTOfflineTask.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps an offline task record, either its own or one that belongs to someone else, and checks
// values on their way into it. The setters of TVstOfflineTask go through the small helpers here,
// which limit a number or cut a text before it reaches the record. FIsExternal decides who frees
// the record, and AssignTo makes two tasks share one.
constexpr double kUnknownFrames = -1.0;
constexpr int32_t kUnknownCount = -1;

// A text that fills the whole field has no terminating zero, so the length is bounded by the field
// size.
template <std::size_t Size>
std::string ReadField(const char (&Field)[Size]) {
  return std::string(Field, strnlen(Field, Size));
}

// The text cut to the field, zero bytes after its end.
template <std::size_t Size>
void WriteField(char (&Field)[Size], const std::string& Text) {
  // Clearing first removes the rest of a longer earlier text.
  std::memset(Field, 0, Size);
  // A text of 96 bytes or more fills ProcessName completely, without a terminating zero; ReadField
  // allows for that.
  std::memcpy(Field, Text.data(), std::min(Text.size(), Size));
}

void StoreFrames(double& Field, double Value) {
  // -1 itself passes, so -5 is stored as -1 while -1 and 0 stay as they are.
  const double Clamped = Value < kUnknownFrames ? kUnknownFrames : Value;
  if (Clamped != Field) Field = Clamped;
}

void StoreRate(double& Field, double Value) {
  const double Clamped = Value >= 0.0 ? Value : 0.0;  // also NaN
  if (Clamped != Field) Field = Clamped;
}

void StoreCount(int32_t& Field, int32_t Value) {
  const int32_t Clamped = Value < kUnknownCount ? kUnknownCount : Value;
  if (Clamped != Field) Field = Clamped;
}

}  // namespace

// The parentheses value-initialise the record, so a new task starts with zeros throughout.
TCustomVstOfflineTask::TCustomVstOfflineTask() : FVstOfflineTaskRecord(new TVstOfflineTaskRecord()), FIsExternal(false) {}

TCustomVstOfflineTask::TCustomVstOfflineTask(TVstOfflineTaskRecord* ExternalVstOfflineTaskRecord)
    : FVstOfflineTaskRecord(ExternalVstOfflineTaskRecord), FIsExternal(true) {}

TCustomVstOfflineTask::~TCustomVstOfflineTask() {
  if (!FIsExternal) delete FVstOfflineTaskRecord;
}

void TCustomVstOfflineTask::AssignTo(TCustomVstOfflineTask& Dest) const {
  if (&Dest == this) return;
  // A record Dest owns has to be freed before its pointer is replaced, or it would leak.
  if (!Dest.FIsExternal) delete Dest.FVstOfflineTaskRecord;
  Dest.FVstOfflineTaskRecord = FVstOfflineTaskRecord;
  // Ownership stays with this task or with whoever owned the record before, so the record must
  // outlive its use through Dest.
  Dest.FIsExternal = true;
}

std::string TVstOfflineTask::ProcessName() const { return ReadField(Record().ProcessName); }
void TVstOfflineTask::SetProcessName(const std::string& Value) { WriteField(Record().ProcessName, Value); }
std::string TVstOfflineTask::OutputText() const { return ReadField(Record().OutputText); }
void TVstOfflineTask::SetOutputText(const std::string& Value) { WriteField(Record().OutputText, Value); }
std::string TVstOfflineTask::ProgressText() const { return ReadField(Record().ProgressText); }
void TVstOfflineTask::SetProgressText(const std::string& Value) { WriteField(Record().ProgressText, Value); }

void TVstOfflineTask::SetNumFramesInSourceFile(double Value) { StoreFrames(Record().NumFramesInSourceFile, Value); }
void TVstOfflineTask::SetNumFramesToProcess(double Value) { StoreFrames(Record().NumFramesToProcess, Value); }
void TVstOfflineTask::SetMaxFramesToWrite(double Value) { StoreFrames(Record().MaxFramesToWrite, Value); }
void TVstOfflineTask::SetSourceSampleRate(double Value) { StoreRate(Record().SourceSampleRate, Value); }
void TVstOfflineTask::SetDestinationSampleRate(double Value) { StoreRate(Record().DestinationSampleRate, Value); }
void TVstOfflineTask::SetNumSourceChannels(int32_t Value) { StoreCount(Record().NumSourceChannels, Value); }
void TVstOfflineTask::SetNumDestinationChannels(int32_t Value) { StoreCount(Record().NumDestinationChannels, Value); }
void TVstOfflineTask::SetSizeInputBuffer(int32_t Value) { StoreCount(Record().SizeInputBuffer, Value); }
void TVstOfflineTask::SetSizeOutputBuffer(int32_t Value) { StoreCount(Record().SizeOutputBuffer, Value); }
