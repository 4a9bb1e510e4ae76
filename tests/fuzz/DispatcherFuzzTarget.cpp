// SPDX-License-Identifier: GPL-3.0-or-later
// Sequences of host calls as a buggy or hostile host makes them: the input
// decodes into dispatcher requests (opcode, index, value, a pointer to memory
// of the size the request needs or null, opt with NaN and infinities among
// the values), process calls of any length on every entry, and parameter
// writes and reads, on either build of the phase rotator. After each sequence
// a fresh instance must still give exactly the 0° response of a fresh
// instance at the start of the run: nothing an instance is handed reaches
// another.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/FuzzPlugins.h"

namespace {

using namespace QorHost;

constexpr int32_t kOpcodeRange = 84;  // every request of the standard and a few beyond
constexpr int kMaxCalls = 256;
constexpr int32_t kMaxChannels = 8;
constexpr std::size_t kPointerSlot = sizeof(void*);
// Text buffers as large as the framework promises to write at most.
constexpr std::size_t kParameterTextSize = 64;
constexpr std::size_t kProgramNameSize = 51;
constexpr std::size_t kShellNameSize = 51;
constexpr std::size_t kTextInLength = 80;
constexpr std::size_t kLargeRecordSize = 256;
constexpr std::size_t kOfflineTaskRecordSize = 1880;
constexpr std::size_t kVariableIoSize = 64;
constexpr std::size_t kSpeakerHeaderSize = 8, kSpeakerSize = 112;
constexpr std::size_t kMaxEvents = 4, kMaxSysExBytes = 64;
constexpr int32_t kMidiEventSize = 32;
constexpr int kMaxOfflineTasks = 2;
constexpr int32_t kMaxDecodedFrames = 1 << 13;
// How often, one in so many, a pointer or an event of a list is null.
constexpr int kNullPointerOneIn = 4, kMissingEventOneIn = 8;
enum TEntry { Accumulating, Replacing, DoubleReplacing, EntryCount };
constexpr uint8_t kInPlaceBit = 0x80;
// The first byte: which build, and whether the host skips the open request.
constexpr uint8_t kUnopenedBit = 0x02;
// Dispatcher requests come twice as often as the others.
enum TCall { DispatchCall, AnotherDispatchCall, ProcessCall, ParameterCall, CallKinds };

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kOpts[] = {0.0f, 1.0f, -1.0f, 0.5f, 44100.0f, 48000.0f, 1e30f, -0.0f, 1e-42f,
                           std::numeric_limits<float>::quiet_NaN(), kInfinity, -kInfinity};
constexpr int32_t kIndexes[] = {0, 1, 2, -1, 5, 6, std::numeric_limits<int32_t>::max(),
                                std::numeric_limits<int32_t>::min(), 1 << 16, 0x51465743};
constexpr intptr_t kValues[] = {0, 1, -1, 2, 5, 6, 1024, 65536, std::numeric_limits<int32_t>::max(),
                                std::numeric_limits<intptr_t>::max(), std::numeric_limits<intptr_t>::min()};
constexpr int32_t kFrameCounts[] = {0, 1, -1, std::numeric_limits<int32_t>::min(), 127, 128, 129, 16384, 16385, 65536};
constexpr float kSamples[] = {0.0f, 1.0f, -1.0f, 1e-41f, 1e30f, std::numeric_limits<float>::quiet_NaN(), kInfinity,
                              -kInfinity};

float OptFrom(TFuzzInput& Input) { return Input.Flip() ? Input.OneOf(kOpts) : Input.Read<float>(); }
int32_t IndexFrom(TFuzzInput& Input) { return Input.Flip() ? Input.OneOf(kIndexes) : Input.Read<int32_t>(); }
intptr_t ValueFrom(TFuzzInput& Input) { return Input.Flip() ? Input.OneOf(kValues) : Input.Read<intptr_t>(); }

// Everything one dispatcher request points at; alive until the request returns.
struct TRequestMemory {
  std::vector<uint8_t> Block, Second;
  // Room for the longest kind of event, whatever type the input gives it.
  std::vector<VstMidiSysexEvent> Events;
  std::vector<std::vector<char>> Dumps;
  VstEventList<kMaxEvents> List{};
};

void* Zeroed(std::vector<uint8_t>& Block, std::size_t Size) {
  Block.assign(Size, 0);
  return Block.data();
}

void* TextIn(std::vector<uint8_t>& Block, TFuzzInput& Input) {
  Block = Input.Bytes(Input.Byte() % kTextInLength);
  Block.push_back(0);
  return Block.data();
}

void* SpeakerArrangement(std::vector<uint8_t>& Block, TFuzzInput& Input) {
  const int32_t Channels = Input.Byte() % kMaxChannels;
  Zeroed(Block, kSpeakerHeaderSize + kSpeakerSize * static_cast<std::size_t>(Channels));
  std::memcpy(Block.data() + sizeof(int32_t), &Channels, sizeof(Channels));
  return Block.data();
}

void* EventList(TRequestMemory& Memory, TFuzzInput& Input) {
  const std::size_t Count = Input.Byte() % (kMaxEvents + 1);
  Memory.Events.assign(Count, VstMidiSysexEvent{});
  Memory.Dumps.resize(Count);
  Memory.List.numEvents = static_cast<int32_t>(Count);
  for (std::size_t Index = 0; Index < Count; ++Index) {
    auto* Event = reinterpret_cast<VstEvent*>(&Memory.Events[Index]);
    const std::vector<uint8_t> Bytes = Input.Bytes(sizeof(VstEvent));
    if (!Bytes.empty()) std::memcpy(Event, Bytes.data(), Bytes.size());
    Event->byteSize = kMidiEventSize;
    if (Event->type == kVstSysExEventType) {
      VstMidiSysexEvent& SysEx = Memory.Events[Index];
      Memory.Dumps[Index].assign(Input.Byte() % kMaxSysExBytes, '\xF0');
      SysEx.dumpBytes = static_cast<int32_t>(Memory.Dumps[Index].size());
      SysEx.sysexDump = Memory.Dumps[Index].data();
    }
    Memory.List.events[Index] = Input.Byte() % kMissingEventOneIn == 0 ? nullptr : Event;
  }
  return &Memory.List;
}

// The pointer a request takes, and a value that must agree with it (a size, a count, a second pointer).
void* PointerFor(int32_t Opcode, intptr_t& Value, TRequestMemory& Memory, TFuzzInput& Input) {
  switch (Opcode) {
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
    case effVendorSpecific: return Zeroed(Memory.Block, kParameterTextSize);
    case effGetProgramName:
    case effGetProgramNameIndexed: return Zeroed(Memory.Block, kProgramNameSize);
    case effGetEffectName: return Zeroed(Memory.Block, kMaxEffectNameLength);
    case effGetVendorString: return Zeroed(Memory.Block, kMaxVendorStringLength);
    case effGetProductString: return Zeroed(Memory.Block, kMaxProductStringLength);
    case effShellGetNextPlugin: return Zeroed(Memory.Block, kShellNameSize);
    case effSetProgramName:
    case effString2Parameter:
    case effCanDo: return TextIn(Memory.Block, Input);
    case effEditGetRect:
    case effGetChunk: return Zeroed(Memory.Block, kPointerSlot);
    case effSetChunk:
      Memory.Block = Input.Bytes(Input.Read<uint16_t>());
      Value = static_cast<intptr_t>(Memory.Block.size());
      return Memory.Block.data();
    case effProcessEvents: return EventList(Memory, Input);
    case effGetInputProperties:
    case effGetOutputProperties: return Zeroed(Memory.Block, sizeof(VstPinProperties));
    case effGetParameterProperties: return Zeroed(Memory.Block, kParameterPropertiesSize);
    case effBeginLoadBank:
    case effBeginLoadProgram: {
      Memory.Block = Input.Bytes(sizeof(VstPatchChunkInfo));
      Memory.Block.resize(sizeof(VstPatchChunkInfo));
      return Memory.Block.data();
    }
    case effOfflineNotify:
    case effOfflinePrepare:
    case effOfflineRun:
      Value = Input.Byte() % (kMaxOfflineTasks + 1);
      return Zeroed(Memory.Block, kOfflineTaskRecordSize * static_cast<std::size_t>(Value));
    case effProcessVarIo: return Zeroed(Memory.Block, kVariableIoSize);
    case effSetSpeakerArrangement:
      Value = reinterpret_cast<intptr_t>(SpeakerArrangement(Memory.Second, Input));
      return SpeakerArrangement(Memory.Block, Input);
    case effGetSpeakerArrangement:
      Value = reinterpret_cast<intptr_t>(Zeroed(Memory.Second, kPointerSlot));
      return Zeroed(Memory.Block, kPointerSlot);
    default: return Zeroed(Memory.Block, kLargeRecordSize);
  }
}

// Reads what the plug-in handed back through a pointer slot, so that a stale pointer shows.
uint8_t Touch(const void* Address, std::size_t Size) {
  uint8_t Sum = 0;
  for (std::size_t Index = 0; Index < Size; ++Index) Sum ^= static_cast<const uint8_t*>(Address)[Index];
  return Sum;
}

// Answers false once the effect is gone.
bool Dispatch(TFuzzedInstance& Instance, TFuzzInput& Input) {
  const uint8_t Raw = Input.Byte();
  int32_t Opcode = Raw % kOpcodeRange;
  if (Raw == std::numeric_limits<uint8_t>::max()) Opcode = Input.Read<int32_t>();
  // An editor needs a real window of the host's: the editor tests open it.
  if (Opcode == effEditOpen) Opcode = effEditIdle;
  const int32_t Index = IndexFrom(Input);
  intptr_t Value = ValueFrom(Input);
  const float Opt = OptFrom(Input);
  TRequestMemory Memory;
  void* Ptr = Input.Byte() % kNullPointerOneIn == 0 ? nullptr : PointerFor(Opcode, Value, Memory, Input);
  if (Opcode == effClose) {
    Require(Instance.Plugin().Close() == 1, "effClose answers 1");
    return false;
  }
  const intptr_t Answer = Instance.Dispatch(Opcode, Index, Value, Ptr, Opt);
  if (Ptr && Answer > 0 && Opcode == effGetChunk) (void)Touch(*static_cast<void**>(Ptr), static_cast<std::size_t>(Answer));
  if (Ptr && Answer > 0 && Opcode == effEditGetRect && *static_cast<void**>(Ptr))
    (void)Touch(*static_cast<void**>(Ptr), sizeof(ERect));
  return true;
}

void Process(TFuzzedInstance& Instance, TFuzzInput& Input) {
  const uint8_t Choice = Input.Byte();
  const auto Entry = static_cast<TEntry>(Choice % EntryCount);
  const bool InPlace = Choice & kInPlaceBit;
  const int32_t Frames = Input.Flip() ? Input.OneOf(kFrameCounts) : Input.Read<uint16_t>() % kMaxDecodedFrames;
  const auto Length = static_cast<std::size_t>(std::max(Frames, 0));
  const int32_t Channels = std::clamp(std::max(Instance.Effect().numInputs, Instance.Effect().numOutputs), 0, kMaxChannels);
  const float Fill = Input.OneOf(kSamples);
  AEffect& Effect = Instance.Effect();
  if (Entry == DoubleReplacing) {
    AudioBuffer<double> In(static_cast<std::size_t>(Channels), Length, Fill), Out(static_cast<std::size_t>(Channels), Length);
    Effect.processDoubleReplacing(&Effect, In.Pointers(), InPlace ? In.Pointers() : Out.Pointers(), Frames);
    return;
  }
  AudioBuffer<float> In(static_cast<std::size_t>(Channels), Length, Fill), Out(static_cast<std::size_t>(Channels), Length);
  if (Length > 0 && Channels > 0) In.Channel(0)[Input.Read<uint16_t>() % Length] = Input.OneOf(kSamples);
  const auto Entered = Entry == Accumulating ? Effect.process : Effect.processReplacing;
  Entered(&Effect, In.Pointers(), InPlace ? In.Pointers() : Out.Pointers(), Frames);
}

void Parameter(TFuzzedInstance& Instance, TFuzzInput& Input) {
  AEffect& Effect = Instance.Effect();
  const int32_t Index = IndexFrom(Input);
  if (Input.Flip()) {
    Effect.setParameter(&Effect, Index, OptFrom(Input));
  } else {
    const float Value = Effect.getParameter(&Effect, Index);
    Require(Value >= 0.0f && Value <= 1.0f, "a parameter reads as a normalised value");
  }
}

constexpr TFuzzedPlugin kBuilds[] = {TFuzzedPlugin::Stereo, TFuzzedPlugin::Mono};

// A fresh instance at 0° with the switch off, an impulse through it in host blocks.
std::vector<float> ZeroDegreeResponse(TFuzzedPlugin Build) {
  constexpr std::size_t kFrames = 4096, kBlock = 512;
  TFuzzedInstance Instance(Build);
  Instance.Plugin().Open();
  Instance.Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
  Instance.Dispatch(effSetBlockSize, 0, kBlock);
  Instance.Dispatch(effMainsChanged, 0, 1);
  Instance.Plugin().SetParameter(0, 0.0f);
  Instance.Plugin().SetParameter(1, 0.0f);
  const auto Channels = static_cast<std::size_t>(Instance.Effect().numOutputs);
  std::vector<float> Response;
  for (std::size_t Start = 0; Start < kFrames; Start += kBlock) {
    AudioBuffer<float> In(Channels, kBlock), Out(Channels, kBlock);
    if (Start == 0) In.Channel(0)[0] = 1.0f;
    Instance.Plugin().ProcessReplacing(In, Out);
    for (std::size_t Channel = 0; Channel < Channels; ++Channel)
      Response.insert(Response.end(), Out.Samples(Channel).begin(), Out.Samples(Channel).end());
  }
  return Response;
}

const std::vector<float>& ReferenceResponse(std::size_t Build) {
  static const std::vector<float> References[] = {ZeroDegreeResponse(kBuilds[0]), ZeroDegreeResponse(kBuilds[1])};
  return References[Build];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzInput Input({data, size});
  const std::uint8_t Setup = Input.Byte();
  const std::size_t Build = Setup % std::size(kBuilds);
  (void)ReferenceResponse(Build);  // made before the first sequence can touch anything
  {
    TFuzzedInstance Instance(kBuilds[Build]);
    if ((Setup & kUnopenedBit) == 0) Instance.Plugin().Open();
    bool Alive = true;
    for (int Call = 0; Alive && Call < kMaxCalls && !Input.Empty(); ++Call) {
      switch (static_cast<TCall>(Input.Byte() % CallKinds)) {
        case DispatchCall:
        case AnotherDispatchCall: Alive = Dispatch(Instance, Input); break;
        case ProcessCall: Process(Instance, Input); break;
        default: Parameter(Instance, Input); break;
      }
    }
  }
  Require(ZeroDegreeResponse(kBuilds[Build]) == ReferenceResponse(Build), "a fresh instance gives the 0 degree response");
  return 0;
}
