// SPDX-License-Identifier: GPL-3.0-or-later
// The VST 2.4 binary interface as a host sees it. Written independently of
// the plug-in framework's own definitions, so that the tests that drive a
// plug-in through this host also check the framework's record layout.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QorHost {

// Lays out the records and numbers that a host and a plug-in share across a binary boundary, where
// field order, widths and padding must agree. The host passes its callback to the plug-in's entry
// point and gets an AEffect back; it then calls through that record's function pointers, handing
// the record over as the first argument. The opcode decides what index, value, ptr and opt mean in
// a dispatcher or callback call. The static_asserts stop the build when a checked layout or number
// slips.
struct AEffect;

using HostCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt);
using DispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt);
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, int32_t sampleFrames);
using SetParameterProc = void (*)(AEffect* effect, int32_t index, float value);
using GetParameterProc = float (*)(AEffect* effect, int32_t index);
using EntryPoint = AEffect* (*)(HostCallback host);

// The first letter sits in the highest byte, so on a little-endian machine the bytes lie in memory
// in reverse order.
constexpr int32_t kEffectMagic = 0x56737450;  // "VstP"

struct AEffect {
  int32_t magic;
  DispatcherProc dispatcher;
  ProcessProc process;
  SetParameterProc setParameter;
  GetParameterProc getParameter;
  int32_t numPrograms;
  int32_t numParams;
  int32_t numInputs;
  int32_t numOutputs;
  int32_t flags;
  // Pointer-sized, not int32_t. In a 64-bit build the five integers before it end at offset 60,
  // and 4 bytes of padding put it at 64.
  intptr_t resvd1;
  intptr_t resvd2;
  int32_t initialDelay;
  int32_t realQualities;
  int32_t offQualities;
  float ioRatio;
  void* object;
  void* user;
  int32_t uniqueID;
  int32_t version;
  // Overwrites the outputs, while the older process entry adds to them.
  ProcessProc processReplacing;
  ProcessDoubleProc processDoubleReplacing;
  char future[56];
};

#if INTPTR_MAX == INT32_MAX
// The two offsets catch a slip that the total alone would hide, such as one field too many before
// object and a shorter future.
static_assert(sizeof(AEffect) == 144 && offsetof(AEffect, object) == 64 && offsetof(AEffect, uniqueID) == 72);
#else
// Here object lies at 96: resvd1 and resvd2 fill 64 to 79, and three integers and a float fill 80
// to 95. After two pointers, uniqueID follows at 112.
static_assert(sizeof(AEffect) == 192 && offsetof(AEffect, object) == 96 && offsetof(AEffect, uniqueID) == 112);
#endif

// Effect flags (bits of AEffect::flags).
enum EffectFlag : int32_t {
  // Single bits that combine in one field, so test them with & and not for equality.
  effFlagsHasEditor = 1 << 0,
  effFlagsCanReplacing = 1 << 4,
  effFlagsProgramChunks = 1 << 5,
  effFlagsIsSynth = 1 << 8,
  effFlagsNoSoundInStop = 1 << 9,
  effFlagsCanDoubleReplacing = 1 << 12,
};

// Requests from host to plug-in.
enum EffectOpcode : int32_t {
  // Only the first entry has a written value and the others count on from it. Inserting, dropping
  // or moving a name renumbers what follows, and the plug-in would act on a different request.
  effOpen = 0, effClose, effSetProgram, effGetProgram, effSetProgramName, effGetProgramName, effGetParamLabel,
  effGetParamDisplay, effGetParamName, effGetVu, effSetSampleRate, effSetBlockSize, effMainsChanged,
  effEditGetRect, effEditOpen, effEditClose, effEditDraw, effEditMouse, effEditKey, effEditIdle, effEditTop,
  effEditSleep, effIdentify, effGetChunk, effSetChunk, effProcessEvents, effCanBeAutomated,
  effString2Parameter, effGetNumProgramCategories, effGetProgramNameIndexed, effCopyProgram,
  effConnectInput, effConnectOutput, effGetInputProperties, effGetOutputProperties, effGetPlugCategory,
  effGetCurrentPosition, effGetDestinationBuffer, effOfflineNotify, effOfflinePrepare, effOfflineRun,
  effProcessVarIo, effSetSpeakerArrangement, effSetBlockSizeAndSampleRate, effSetBypass, effGetEffectName,
  effGetErrorText, effGetVendorString, effGetProductString, effGetVendorVersion, effVendorSpecific, effCanDo,
  effGetTailSize, effIdle, effGetIcon, effSetViewPosition, effGetParameterProperties, effKeysRequired,
  effGetVstVersion, effEditKeyDown, effEditKeyUp, effSetEditKnobMode, effGetMidiProgramName,
  effGetCurrentMidiProgram, effGetMidiProgramCategory, effHasMidiProgramsChanged, effGetMidiKeyName,
  effBeginSetProgram, effEndSetProgram, effGetSpeakerArrangement, effShellGetNextPlugin, effStartProcess,
  effStopProcess, effSetTotalSampleToProcess, effSetPanLaw, effBeginLoadBank, effBeginLoadProgram,
  effSetProcessPrecision, effGetNumMidiInputChannels, effGetNumMidiOutputChannels,
};
// The last value proves the count of 80 entries. The two inner ones catch errors that cancel out:
// a name lost before effCanDo and one added after it would leave 79 intact but make effCanDo 50.
static_assert(effGetNumMidiOutputChannels == 79 && effCanDo == 51 && effGetVstVersion == 58);

// Requests from plug-in to host.
enum HostOpcode : int32_t {
  // Numbered by position as well, so the unused entry must stay to keep audioMasterWantMidi at 6.
  // A plug-in commonly asks for audioMasterVersion while its entry point still runs, before the
  // host holds an AEffect.
  audioMasterAutomate = 0, audioMasterVersion, audioMasterCurrentId, audioMasterIdle, audioMasterPinConnected,
  audioMasterUnused, audioMasterWantMidi, audioMasterGetTime, audioMasterProcessEvents, audioMasterSetTime,
  audioMasterTempoAt, audioMasterGetNumAutomatableParameters, audioMasterGetParameterQuantization,
  audioMasterIOChanged, audioMasterNeedIdle, audioMasterSizeWindow, audioMasterGetSampleRate,
  audioMasterGetBlockSize, audioMasterGetInputLatency, audioMasterGetOutputLatency, audioMasterGetPreviousPlug,
  audioMasterGetNextPlug, audioMasterWillReplaceOrAccumulate, audioMasterGetCurrentProcessLevel,
  audioMasterGetAutomationState, audioMasterOfflineStart, audioMasterOfflineRead, audioMasterOfflineWrite,
  audioMasterOfflineGetCurrentPass, audioMasterOfflineGetCurrentMetaPass, audioMasterSetOutputSampleRate,
  audioMasterGetOutputSpeakerArrangement, audioMasterGetVendorString, audioMasterGetProductString,
  audioMasterGetVendorVersion, audioMasterVendorSpecific, audioMasterSetIcon, audioMasterCanDo,
  audioMasterGetLanguage, audioMasterOpenWindow, audioMasterCloseWindow, audioMasterGetDirectory,
  audioMasterUpdateDisplay, audioMasterBeginEdit, audioMasterEndEdit, audioMasterOpenFileSelector,
  audioMasterCloseFileSelector, audioMasterEditFile, audioMasterGetChunkFile,
  audioMasterGetInputSpeakerArrangement,
};
static_assert(audioMasterGetInputSpeakerArrangement == 49 && audioMasterCanDo == 37);

// Buffer sizes of the standard, terminating zero included.
constexpr std::size_t kMaxEffectNameLength = 32;
constexpr std::size_t kMaxVendorStringLength = 64;
constexpr std::size_t kMaxProductStringLength = 64;
// Seven characters and the zero.
constexpr std::size_t kMaxParamStringLength = 8;
// What this host hands for texts of unknown length: plug-ins often write more than the standard allows.
constexpr std::size_t kTextBufferSize = 256;

struct VstPinProperties {
  char label[64];
  int32_t flags;
  int32_t arrangementType;
  char shortLabel[8];
  char future[48];
};
static_assert(sizeof(VstPinProperties) == 128);

// What a plug-in answers effGetParameterProperties with.
struct VstParameterProperties {
  float stepFloat;
  float smallStepFloat;
  float largeStepFloat;
  char label[64];
  // Tells which numbers count: the float steps, the integer range and the integer steps each have
  // a ParameterFlag bit, and without it those fields carry no meaning.
  int32_t flags;
  int32_t minInteger;
  int32_t maxInteger;
  int32_t stepInteger;
  int32_t largeStepInteger;
  char shortLabel[8];
  // Four 16-bit fields fill 104 to 111, so categoryLabel follows at 112 without padding.
  int16_t displayIndex;
  int16_t category;
  int16_t numParametersInCategory;
  int16_t reserved;
  char categoryLabel[24];
  char future[16];
};
static_assert(sizeof(VstParameterProperties) == 152);
static_assert(offsetof(VstParameterProperties, flags) == 76 && offsetof(VstParameterProperties, shortLabel) == 96);

enum ParameterFlag : int32_t {
  kVstParameterIsSwitch = 1 << 0,
  kVstParameterUsesIntegerMinMax = 1 << 1,
  kVstParameterUsesFloatStep = 1 << 2,
  kVstParameterUsesIntStep = 1 << 3,
};

// The editor rectangle a plug-in answers effEditGetRect with.
struct ERect {
  // Top comes before left, unlike the common left, top, right, bottom. An editor 302 wide and 256
  // high at the origin is {0, 0, 256, 302}.
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};
static_assert(sizeof(ERect) == 8);

// What a host passes before it loads a bank or a program (effBeginLoadBank, effBeginLoadProgram).
struct VstPatchChunkInfo {
  int32_t version;
  int32_t pluginUniqueID;
  int32_t pluginVersion;
  int32_t numElements;
  char future[48];
};
static_assert(sizeof(VstPatchChunkInfo) == 64);

// Incoming events (effProcessEvents): a count and that many event pointers.
struct VstEvent {
  // Decides how the bytes after the four header fields are read, so check it before using data.
  int32_t type;
  int32_t byteSize;
  int32_t deltaFrames;
  int32_t flags;
  char data[16];
};
static_assert(sizeof(VstEvent) == 32);
constexpr int32_t kVstMidiEventType = 1;
constexpr int32_t kVstSysExEventType = 6;

// Begins with the same four fields as VstEvent, so its address can stand in an event list once
// cast. The dump lies outside the record and must live as long as the event is in use.
// Pointer-sized fields make it 32 bytes in a 32-bit build and 48 in a 64-bit one.
struct VstMidiSysexEvent {
  int32_t type;
  int32_t byteSize;
  int32_t deltaFrames;
  int32_t flags;
  int32_t dumpBytes;
  intptr_t resvd1;
  char* sysexDump;
  intptr_t resvd2;
};

// Count sets the room at compile time and must be at least 1. The plug-in sees numEvents only, so
// that must not exceed Count and the pointers up to it must be filled.
template <std::size_t Count>
struct VstEventList {
  int32_t numEvents;
  intptr_t reserved;
  VstEvent* events[Count];
};

// The parameter-properties record (effGetParameterProperties) is this long.
constexpr std::size_t kParameterPropertiesSize = 152;

// Bits of VstPinProperties::flags; kVstPinUseSpeaker says that arrangementType holds a valid
// value.
enum PinFlag : int32_t { kVstPinIsActive = 1 << 0, kVstPinIsStereo = 1 << 1, kVstPinUseSpeaker = 1 << 2 };

}  // namespace QorHost
