// SPDX-License-Identifier: GPL-3.0-or-later
// The VST 2.4 offline task record and the wrapper through which a module
// reads and writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Lays out the record that host and module exchange for offline processing and wraps it in typed
// accessors. The record's byte layout is the contract: fixed sizes, forced alignment and the
// assertions after it pin each build to the expected offsets. TCustomVstOfflineTask holds the
// pointer and knows whether to free it, and TVstOfflineTask adds a getter and a setter for most
// fields. Both work directly on the record, so a change made by the other side shows at the next
// read.
enum TVstOfflineTaskFlag : int32_t {
  votUnvalidParameter = 0,
  votNewFile = 1,
  // As a bit number, 10 stands for the mask 1 << 10 = 1024 in Flags, not for the value 10.
  votPlugError = 10,
  votInterleavedAudio = 11,
  votTempOutputFile = 12,
  votFloatOutputFile = 13,
  votRandomWrite = 14,
  votStretch = 15,
  votNoThread = 16,
};
// A set of TVstOfflineTaskFlag members: bit n for member n (bits 2 to 9 are unused).
using TVstOfflineTaskFlags = uint32_t;

// Doubles sit on 8-byte boundaries on every target, as the standard lays the record out.
struct TVstOfflineTaskRecord {
  // This and the other text fields may be filled to the last byte, so code that reads them
  // directly must not count on a terminating zero.
  char ProcessName[96];
  alignas(8) double ReadPosition;
  alignas(8) double WritePosition;
  int32_t ReadCount;
  int32_t WriteCount;
  int32_t SizeInputBuffer;
  int32_t SizeOutputBuffer;
  // Pointers take 4 or 8 bytes, which is why the offsets from OutputBuffer on differ between
  // 32-bit and 64-bit builds.
  void* InputBuffer;
  void* OutputBuffer;
  alignas(8) double PositionToProcessFrom;
  alignas(8) double NumFramesToProcess;
  alignas(8) double MaxFramesToWrite;
  void* ExtraBuffer;
  int32_t Value;
  int32_t Index;
  // On a 32-bit build Index ends at byte 172, and the alignment moves this field to 176. A target
  // that aligns doubles to 4 bytes would put it at 172 without alignas.
  alignas(8) double NumFramesInSourceFile;
  alignas(8) double SourceSampleRate;
  alignas(8) double DestinationSampleRate;
  int32_t NumSourceChannels;
  int32_t NumDestinationChannels;
  int32_t SourceFormat;
  int32_t DestinationFormat;
  char OutputText[512];
  alignas(8) double Progress;
  int32_t ProgressMode;
  char ProgressText[100];
  // Holds a TVstOfflineTaskFlags set.
  uint32_t Flags;
  int32_t ReturnValue;
  void* HostOwned;
  void* PlugOwned;
  // Part of the layout: it brings the record to its full size, so a new field would have to take
  // its bytes from here.
  char Future[1024];
};

#if INTPTR_MAX == INT32_MAX
// The five pointers add 20 bytes on a 64-bit build and the padding before NumFramesInSourceFile
// saves 4, which gives the difference of 16 between 1880 and 1896.
static_assert(sizeof(TVstOfflineTaskRecord) == 1880);
static_assert(offsetof(TVstOfflineTaskRecord, InputBuffer) == 128 &&
              offsetof(TVstOfflineTaskRecord, PositionToProcessFrom) == 136);
static_assert(offsetof(TVstOfflineTaskRecord, ExtraBuffer) == 160 && offsetof(TVstOfflineTaskRecord, Index) == 168);
static_assert(offsetof(TVstOfflineTaskRecord, NumFramesInSourceFile) == 176 &&
              offsetof(TVstOfflineTaskRecord, OutputText) == 216);
static_assert(offsetof(TVstOfflineTaskRecord, Progress) == 728 && offsetof(TVstOfflineTaskRecord, ProgressText) == 740);
static_assert(offsetof(TVstOfflineTaskRecord, Flags) == 840 && offsetof(TVstOfflineTaskRecord, HostOwned) == 848);
static_assert(offsetof(TVstOfflineTaskRecord, Future) == 856);
#else
// The same checks for 8-byte pointers. Reordering or resizing a field stops the build here instead
// of shifting data between host and module.
static_assert(sizeof(TVstOfflineTaskRecord) == 1896);
static_assert(offsetof(TVstOfflineTaskRecord, InputBuffer) == 128 &&
              offsetof(TVstOfflineTaskRecord, PositionToProcessFrom) == 144);
static_assert(offsetof(TVstOfflineTaskRecord, ExtraBuffer) == 168 && offsetof(TVstOfflineTaskRecord, Index) == 180);
static_assert(offsetof(TVstOfflineTaskRecord, NumFramesInSourceFile) == 184 &&
              offsetof(TVstOfflineTaskRecord, OutputText) == 224);
static_assert(offsetof(TVstOfflineTaskRecord, Progress) == 736 && offsetof(TVstOfflineTaskRecord, ProgressText) == 748);
static_assert(offsetof(TVstOfflineTaskRecord, Flags) == 848 && offsetof(TVstOfflineTaskRecord, HostOwned) == 856);
static_assert(offsetof(TVstOfflineTaskRecord, Future) == 872);
#endif

// Owns or borrows one record. The two constructors set FIsExternal, and the destructor frees the
// record only when it is false.
class TCustomVstOfflineTask {
 public:
  // With a record of its own.
  TCustomVstOfflineTask();
  // Around a record that belongs to someone else.
  explicit TCustomVstOfflineTask(TVstOfflineTaskRecord* ExternalVstOfflineTaskRecord);
  // Virtual, so that deleting a derived task through a base pointer is well defined.
  virtual ~TCustomVstOfflineTask();
  // A member-wise copy would leave two owners deleting the same record; AssignTo is the way to
  // share one.
  TCustomVstOfflineTask(const TCustomVstOfflineTask&) = delete;
  TCustomVstOfflineTask& operator=(const TCustomVstOfflineTask&) = delete;

  // Makes Dest work on this task's record (no copy).
  void AssignTo(TCustomVstOfflineTask& Dest) const;
  // Returns a writable record even from a const task, since const covers the pointer and not what
  // it points to. A task built around an external pointer needs that pointer to be non-null before
  // any accessor is used.
  TVstOfflineTaskRecord& Record() const { return *FVstOfflineTaskRecord; }

 protected:
  // AssignTo can replace this pointer, so a reference obtained from Record() on the destination
  // does not survive that call.
  TVstOfflineTaskRecord* FVstOfflineTaskRecord;
  // True when the record must not be deleted by this task; it changes together with the pointer.
  bool FIsExternal;
};

// Accessors over the record, without any state of its own. Texts, frame counts, rates, channel
// counts and buffer sizes are checked in their setters, while the inline setters further down
// store what they are given.
class TVstOfflineTask : public TCustomVstOfflineTask {
 public:
  using TCustomVstOfflineTask::TCustomVstOfflineTask;

  std::string ProcessName() const;
  // Cut to the 96 bytes of the field; the cut counts bytes and takes no account of multi-byte
  // characters.
  void SetProcessName(const std::string& Value);
  std::string OutputText() const;
  void SetOutputText(const std::string& Value);
  std::string ProgressText() const;
  void SetProgressText(const std::string& Value);

  // Frame counts: below -1 becomes -1.
  double NumFramesInSourceFile() const { return Record().NumFramesInSourceFile; }
  // -1 is the lowest value kept, so -3 reads back as -1.
  void SetNumFramesInSourceFile(double Value);
  double NumFramesToProcess() const { return Record().NumFramesToProcess; }
  void SetNumFramesToProcess(double Value);
  double MaxFramesToWrite() const { return Record().MaxFramesToWrite; }
  void SetMaxFramesToWrite(double Value);
  // Rates: negative or not a number becomes 0.
  double SourceSampleRate() const { return Record().SourceSampleRate; }
  void SetSourceSampleRate(double Value);
  double DestinationSampleRate() const { return Record().DestinationSampleRate; }
  void SetDestinationSampleRate(double Value);
  // Counts: below -1 becomes -1.
  int32_t NumSourceChannels() const { return Record().NumSourceChannels; }
  void SetNumSourceChannels(int32_t Value);
  int32_t NumDestinationChannels() const { return Record().NumDestinationChannels; }
  void SetNumDestinationChannels(int32_t Value);
  int32_t SizeInputBuffer() const { return Record().SizeInputBuffer; }
  // Changes the number only; the buffer pointer is set separately and the two have to be kept in
  // step by the caller.
  void SetSizeInputBuffer(int32_t Value);
  int32_t SizeOutputBuffer() const { return Record().SizeOutputBuffer; }
  void SetSizeOutputBuffer(int32_t Value);

  // From here on values go in and out unchanged, without a lower limit.
  double ReadPosition() const { return Record().ReadPosition; }
  void SetReadPosition(double Value) { Record().ReadPosition = Value; }
  double WritePosition() const { return Record().WritePosition; }
  void SetWritePosition(double Value) { Record().WritePosition = Value; }
  int32_t ReadCount() const { return Record().ReadCount; }
  void SetReadCount(int32_t Value) { Record().ReadCount = Value; }
  int32_t WriteCount() const { return Record().WriteCount; }
  void SetWriteCount(int32_t Value) { Record().WriteCount = Value; }
  double PositionToProcessFrom() const { return Record().PositionToProcessFrom; }
  void SetPositionToProcessFrom(double Value) { Record().PositionToProcessFrom = Value; }
  int32_t Value() const { return Record().Value; }
  void SetValue(int32_t Value) { Record().Value = Value; }
  // Reads the record's Index field under another name.
  int32_t DataIndex() const { return Record().Index; }
  void SetDataIndex(int32_t Value) { Record().Index = Value; }
  int32_t SourceFormat() const { return Record().SourceFormat; }
  void SetSourceFormat(int32_t Value) { Record().SourceFormat = Value; }
  int32_t DestinationFormat() const { return Record().DestinationFormat; }
  void SetDestinationFormat(int32_t Value) { Record().DestinationFormat = Value; }
  double Progress() const { return Record().Progress; }
  void SetProgress(double Value) { Record().Progress = Value; }
  int32_t ProgressMode() const { return Record().ProgressMode; }
  void SetProgressMode(int32_t Value) { Record().ProgressMode = Value; }
  // Test a member by its bit: Flags() & (1u << votStretch).
  TVstOfflineTaskFlags Flags() const { return Record().Flags; }
  // Replaces the whole set. To add one flag, combine it with the current Flags() first.
  void SetFlags(TVstOfflineTaskFlags Value) { Record().Flags = Value; }
  // The buffer and owner pointers are stored as given; the wrapper neither allocates nor frees
  // what they point to.
  void* InputBuffer() const { return Record().InputBuffer; }
  void SetInputBuffer(void* Value) { Record().InputBuffer = Value; }
  void* OutputBuffer() const { return Record().OutputBuffer; }
  void SetOutputBuffer(void* Value) { Record().OutputBuffer = Value; }
  void* ExtraBuffer() const { return Record().ExtraBuffer; }
  void SetExtraBuffer(void* Value) { Record().ExtraBuffer = Value; }
  void* HostOwned() const { return Record().HostOwned; }
  void SetHostOwned(void* Value) { Record().HostOwned = Value; }
  void* PlugOwned() const { return Record().PlugOwned; }
  void SetPlugOwned(void* Value) { Record().PlugOwned = Value; }
};
