// SPDX-License-Identifier: GPL-3.0-or-later
// The VST 2.4 binary interface: the effect record, its function types and the
// request numbers in both directions. C layout only; no framework code here.
#pragma once

#include <cstddef>
#include <cstdint>

// Lays down the memory layout and the numbers that a host and a plug-in exchange across the VST
// 2.4 boundary. The plug-in hands out a TVSTEffect, and the host calls back through its function
// pointers: general requests go to Dispatcher with a TDispatcherOpcode, while audio and parameter
// values have entries of their own. Requests the other way pass a TAudioMasterOpcode to a
// TAudioMasterCallbackFunc. What Index, Value, Ptr and Opt mean depends on the opcode. Static
// assertions pin the record sizes, so a change that shifts the layout fails to compile.
struct TVSTEffect;
using PVSTEffect = TVSTEffect*;

// Four characters packed into 32 bits, first character in the most significant byte.
using TChunkName = int32_t;

using TDispatcherFunc = intptr_t (*)(PVSTEffect Effect, int32_t Opcode, int32_t Index, intptr_t Value, void* Ptr,
                                     float Opt);
using TAudioMasterCallbackFunc = intptr_t (*)(PVSTEffect Effect, int32_t Opcode, int32_t Index, intptr_t Value,
                                              void* Ptr, float Opt);
using TProcessProc = void (*)(PVSTEffect Effect, float** Inputs, float** Outputs, int32_t Sampleframes);
using TProcessDoubleProc = void (*)(PVSTEffect Effect, double** Inputs, double** Outputs, int32_t Sampleframes);
using TSetParameterProc = void (*)(PVSTEffect Effect, int32_t Index, float Parameter);
using TGetParameterFunc = float (*)(PVSTEffect Effect, int32_t Index);

// Each character passes through uint8_t first, so a negative char cannot sign-extend over the
// bytes above it. The shifts work on values, so the number is the same on machines of either byte
// order.
constexpr TChunkName MakeChunkName(char first, char second, char third, char fourth) {
  return static_cast<TChunkName>(static_cast<uint32_t>(static_cast<uint8_t>(first)) << 24 |
                                 static_cast<uint32_t>(static_cast<uint8_t>(second)) << 16 |
                                 static_cast<uint32_t>(static_cast<uint8_t>(third)) << 8 |
                                 static_cast<uint32_t>(static_cast<uint8_t>(fourth)));
}

// The characters 0x56, 0x73, 0x74 and 0x50 pack to 0x56737450. Hosts compare this number to
// recognise an effect record.
constexpr TChunkName kEffectMagic = MakeChunkName('V', 's', 't', 'P');
constexpr TChunkName kNoEffectID = MakeChunkName('N', 'o', 'E', 'f');
// Version 2.4 written as a four-digit decimal number.
constexpr int32_t kVstVersion = 2400;

// The host is compiled separately and reads this record by offset, so the order and width of the
// fields are the contract. Reordering or inserting a field breaks hosts even where the plug-in
// itself still works.
struct TVSTEffect {
  TChunkName Magic;
  TDispatcherFunc Dispatcher;
  TProcessProc Process;
  TSetParameterProc SetParameter;
  TGetParameterFunc GetParameter;
  int32_t numPrograms;
  int32_t numParams;
  int32_t numInputs;
  int32_t numOutputs;
  // Holds masks, not TEffFlag numbers: effFlagsCanReplacing is member 4 and appears here as 16.
  int32_t EffectFlags;
  void* ReservedForHost;
  void* Resvd2;
  // The plug-in's latency in samples, which hosts use for delay compensation.
  int32_t InitialDelay;
  int32_t RealQualities;
  int32_t OffQualities;
  float IORatio;
  // The hosts listed in HostQuirks::FindsModuleThroughObjectPointer reach the module through this
  // field, where others use User.
  void* AudioEffectPtr;
  void* User;
  TChunkName UniqueID;
  int32_t Version;
  // Overwrites the output buffers, whereas the older Process adds to what they already hold.
  TProcessProc Process32Replacing;
  TProcessDoubleProc Process64Replacing;
  // Reserved tail that brings the record to its full size: 88 + 56 = 144 bytes with 32-bit
  // pointers, 136 + 56 = 192 with 64-bit ones.
  uint8_t Future[56];
};

#if INTPTR_MAX == INT32_MAX
// With 4-byte pointers the 22 fields before Future take 4 bytes each and need no padding, which
// puts Future at 88.
static_assert(sizeof(TVSTEffect) == 144);
static_assert(offsetof(TVSTEffect, Dispatcher) == 4 && offsetof(TVSTEffect, GetParameter) == 16);
static_assert(offsetof(TVSTEffect, EffectFlags) == 36 && offsetof(TVSTEffect, InitialDelay) == 48);
static_assert(offsetof(TVSTEffect, IORatio) == 60 && offsetof(TVSTEffect, AudioEffectPtr) == 64);
static_assert(offsetof(TVSTEffect, User) == 68 && offsetof(TVSTEffect, UniqueID) == 72);
static_assert(offsetof(TVSTEffect, Process32Replacing) == 80 && offsetof(TVSTEffect, Future) == 88);
#else
// With 8-byte pointers the compiler pads twice: 4 bytes after Magic, so Dispatcher starts at 8,
// and 4 after EffectFlags, so ReservedForHost starts at 64.
static_assert(sizeof(TVSTEffect) == 192);
static_assert(offsetof(TVSTEffect, Dispatcher) == 8 && offsetof(TVSTEffect, GetParameter) == 32);
static_assert(offsetof(TVSTEffect, numPrograms) == 40 && offsetof(TVSTEffect, EffectFlags) == 56);
static_assert(offsetof(TVSTEffect, ReservedForHost) == 64 && offsetof(TVSTEffect, InitialDelay) == 80);
static_assert(offsetof(TVSTEffect, IORatio) == 92 && offsetof(TVSTEffect, AudioEffectPtr) == 96);
static_assert(offsetof(TVSTEffect, User) == 104 && offsetof(TVSTEffect, UniqueID) == 112);
static_assert(offsetof(TVSTEffect, Process32Replacing) == 120 && offsetof(TVSTEffect, Future) == 136);
#endif

// Members are bit positions, so they must go through EffFlagBit before being combined or tested.
// Zero is a real member here, not an empty set.
enum TEffFlag : int32_t {
  effFlagsHasEditor = 0,
  effFlagsHasClip = 1,
  effFlagsHasVu = 2,
  effFlagsCanMono = 3,
  effFlagsCanReplacing = 4,
  effFlagsProgramChunks = 5,
  effFlagsUnused1 = 6,
  effFlagsUnused2 = 7,
  effFlagsIsSynth = 8,
  effFlagsNoSoundInStop = 9,
  effFlagsExtIsAsync = 10,
  effFlagsExtHasBuffer = 11,
  effFlagsCanDoubleReplacing = 12,
};

// A set of TEffFlag members: bit n for member n. Only the low 16 bits are ever used.
using TEffFlags = uint16_t;
// For example, effFlagsIsSynth (8) gives 256. The highest member, 12, gives 4096, which still fits
// the 16-bit set.
constexpr TEffFlags EffFlagBit(TEffFlag flag) { return static_cast<TEffFlags>(1u << flag); }

// Every dispatcher request in opcode order: X(handler suffix, opcode number).
// The handler of effFoo is HostCallFoo.
#define QOR_VST_DISPATCHER_OPCODES(X)                                                                             \
  X(Open, 0) X(Close, 1) X(SetProgram, 2) X(GetProgram, 3) X(SetProgramName, 4) X(GetProgramName, 5)             \
  X(GetParamLabel, 6) X(GetParamDisplay, 7) X(GetParamName, 8) X(GetVu, 9) X(SetSampleRate, 10)                  \
  X(SetBlockSize, 11) X(MainsChanged, 12) X(EditGetRect, 13) X(EditOpen, 14) X(EditClose, 15) X(EditDraw, 16)    \
  X(EditMouse, 17) X(EditKey, 18) X(EditIdle, 19) X(EditTop, 20) X(EditSleep, 21) X(Identify, 22)                \
  X(GetChunk, 23) X(SetChunk, 24) X(ProcessEvents, 25) X(CanBeAutomated, 26) X(String2Parameter, 27)             \
  X(GetNumProgramCategories, 28) X(GetProgramNameIndexed, 29) X(CopyProgram, 30) X(ConnectInput, 31)             \
  X(ConnectOutput, 32) X(GetInputProperties, 33) X(GetOutputProperties, 34) X(GetPlugCategory, 35)               \
  X(GetCurrentPosition, 36) X(GetDestinationBuffer, 37) X(OfflineNotify, 38) X(OfflinePrepare, 39)              \
  X(OfflineRun, 40) X(ProcessVarIo, 41) X(SetSpeakerArrangement, 42) X(SetBlockSizeAndSampleRate, 43)            \
  X(SetBypass, 44) X(GetEffectName, 45) X(GetErrorText, 46) X(GetVendorString, 47) X(GetProductString, 48)       \
  X(GetVendorVersion, 49) X(VendorSpecific, 50) X(CanDo, 51) X(GetTailSize, 52) X(Idle, 53) X(GetIcon, 54)       \
  X(SetViewPosition, 55) X(GetParameterProperties, 56) X(KeysRequired, 57) X(GetVstVersion, 58)                  \
  X(EditKeyDown, 59) X(EditKeyUp, 60) X(SetEditKnobMode, 61) X(GetMidiProgramName, 62)                           \
  X(GetCurrentMidiProgram, 63) X(GetMidiProgramCategory, 64) X(HasMidiProgramsChanged, 65)                       \
  X(GetMidiKeyName, 66) X(BeginSetProgram, 67) X(EndSetProgram, 68) X(GetSpeakerArrangement, 69)                 \
  X(ShellGetNextPlugin, 70) X(StartProcess, 71) X(StopProcess, 72) X(SetTotalSampleToProcess, 73)               \
  X(SetPanLaw, 74) X(BeginLoadBank, 75) X(BeginLoadProgram, 76) X(SetProcessPrecision, 77)                       \
  X(GetNumMidiInputChannels, 78) X(GetNumMidiOutputChannels, 79)

// Generated from the list above, so names and numbers have one source: X(EditOpen, 14) becomes
// effEditOpen = 14. A new request is added to the list, not here.
enum TDispatcherOpcode : int32_t {
#define QOR_VST_OPCODE_ENUM(Name, Number) eff##Name = Number,
  QOR_VST_DISPATCHER_OPCODES(QOR_VST_OPCODE_ENUM)
#undef QOR_VST_OPCODE_ENUM
};
// The numbers run from 0 to 79 without a gap, so this is 80 and can size a table indexed by
// opcode. It is tied to the last member and has to follow if a request is added after it.
constexpr int32_t kDispatcherOpcodeCount = effGetNumMidiOutputChannels + 1;

// These values travel to the host as plain numbers, so they are written out and amUnused keeps its
// place at 5.
enum TAudioMasterOpcode : int32_t {
  amAutomate = 0,
  amVersion = 1,
  amCurrentId = 2,
  amIdle = 3,
  amPinConnected = 4,
  amUnused = 5,
  amWantMidi = 6,
  amGetTime = 7,
  amProcessEvents = 8,
  amSetTime = 9,
  amTempoAt = 10,
  amGetNumAutomatableParameters = 11,
  amGetParameterQuantization = 12,
  // Not usable with every host: HostQuirks::MishandlesIOChanged tells where a new delay has to be
  // learned from the record alone.
  amIOChanged = 13,
  amNeedIdle = 14,
  amSizeWindow = 15,
  amGetSampleRate = 16,
  amGetBlockSize = 17,
  amGetInputLatency = 18,
  amGetOutputLatency = 19,
  amGetPreviousPlug = 20,
  amGetNextPlug = 21,
  amWillReplaceOrAccumulate = 22,
  amGetCurrentProcessLevel = 23,
  amGetAutomationState = 24,
  amOfflineStart = 25,
  amOfflineRead = 26,
  amOfflineWrite = 27,
  amOfflineGetCurrentPass = 28,
  amOfflineGetCurrentMetaPass = 29,
  amSetOutputSampleRate = 30,
  amGetOutputSpeakerArrangement = 31,
  amGetVendorString = 32,
  amGetProductString = 33,
  amGetVendorVersion = 34,
  amVendorSpecific = 35,
  amSetIcon = 36,
  amCanDo = 37,
  amGetLanguage = 38,
  amOpenWindow = 39,
  amCloseWindow = 40,
  amGetDirectory = 41,
  amUpdateDisplay = 42,
  amBeginEdit = 43,
  amEndEdit = 44,
  amOpenFileSelector = 45,
  amCloseFileSelector = 46,
  amEditFile = 47,
  amGetChunkFile = 48,
  amGetInputSpeakerArrangement = 49,
};

// The standard's buffer sizes for texts handed to the host, terminating zero included.
constexpr std::size_t kVstMaxEffectNameLength = 32;
// The terminating zero counts, which leaves 63 bytes of text.
constexpr std::size_t kVstMaxVendorStringLength = 64;
constexpr std::size_t kVstMaxProductStringLength = 64;
// The standard's lengths of parameter texts and program names, in bytes
// without the terminating zero; hosts that want them cut ask for TruncateStrings.
constexpr std::size_t kVstMaxParamStrLen = 8;
// Unlike the buffer sizes above, this excludes the zero, so a program name of full length needs 25
// bytes.
constexpr std::size_t kVstMaxProgNameLen = 24;

enum TVstPluginCategory : int32_t {
  vpcUnknown = 0,
  vpcEffect = 1,
  vpcSynth = 2,
  vpcAnalysis = 3,
  vpcMastering = 4,
  vpcSpacializer = 5,
  vpcRoomFx = 6,
  vpcSurroundFx = 7,
  vpcRestoration = 8,
  vpcOfflineProcess = 9,
  // A shell holds several plug-ins; hosts list them with effShellGetNextPlugin.
  vpcShell = 10,
  vpcGenerator = 11,
};

// Numbered implicitly from 0, and CanDoText picks its text by that number. A member that is moved
// or inserted therefore needs the same change in the text table.
enum TVstCanDo : int32_t {
  vcdSendVstEvents,
  vcdSendVstMidiEvent,
  vcdSendVstTimeInfo,
  vcdReceiveVstEvents,
  vcdReceiveVstMidiEvent,
  vcdReceiveVstTimeInfo,
  vcdOffline,
  vcdPlugAsChannelInsert,
  vcdPlugAsSend,
  vcdMixDryWet,
  vcdNoRealTime,
  vcdMultipass,
  vcdMetapass,
  vcd1in1out,
  vcd1in2out,
  vcd2in1out,
  vcd2in2out,
  vcd2in4out,
  vcd4in2out,
  vcd4in4out,
  vcd4in8out,
  vcd8in4out,
  vcd8in8out,
  vcdMidiProgramNames,
  vcdLiveWithoutToolbar,
  vcdConformsToWindowRules,
  vcdBypass,
  vcdCockosExtension,
};
// Evaluates to 28, since the members run from 0 to 27 without a gap.
constexpr int32_t kVstCanDoCount = vcdCockosExtension + 1;

// A set of TVstCanDo members: bit n for member n.
using TVstCanDos = uint32_t;
// For example, vcd2in2out is member 16 and gives 65536. A 32-bit set has room for members up to
// 31.
constexpr TVstCanDos CanDoBit(TVstCanDo canDo) { return 1u << canDo; }

enum TProcessPrecision : int32_t { pp32 = 0, pp64 = 1 };
enum TVstPanLawType : int32_t { plLinear = 0, plEqualPower = 1 };

// Bit positions for TVstPinProperties::Flags: an active stereo pin carries 1 + 2 = 3.
enum TVstPinPropertiesFlag : int32_t { vppIsActive = 0, vppIsStereo = 1, vppUseSpeaker = 2 };

// The answer to effGetInputProperties and effGetOutputProperties, written into memory the host
// supplies, so its size may not grow.
struct TVstPinProperties {
  char Caption[64];
  int32_t Flags;
  int32_t ArrangementType;
  char ShortLabel[8];
  uint8_t Future[48];
};
// 64 + 4 + 4 puts ShortLabel at 72; adding 8 and 48 gives 128.
static_assert(sizeof(TVstPinProperties) == 128 && offsetof(TVstPinProperties, ShortLabel) == 72);

// Speaker arrangement types used by the pin properties.
enum TVstSpeakerArrangementType : int32_t { satMono = 0, satStereo = 1, satQuadro = 11 };

struct TVstSpeakerProperties {
  float Azimuth;
  float Elevation;
  float Radius;
  float Reserved;
  char Name[64];
  int32_t VType;
  uint8_t Future[28];
};
// Four floats (16), the name (64), the type (4) and the reserve (28) add up to 112.
static_assert(sizeof(TVstSpeakerProperties) == 112);

// Header of the standard's arrangement record: the speakers follow it, one record each.
struct TVstSpeakerArrangement {
  int32_t VType;
  int32_t numChannels;
  // Declared with one element, but numChannels records follow in memory, so the structure's own
  // size fits just the one-speaker case.
  TVstSpeakerProperties Speakers[1];
};
// Start sizes from this, not from sizeof, which already includes one speaker: a stereo arrangement
// takes 8 + 2 * 112 = 232 bytes.
constexpr std::size_t kVstSpeakerArrangementHeaderSize = offsetof(TVstSpeakerArrangement, Speakers);
static_assert(kVstSpeakerArrangementHeaderSize == 8);
