// SPDX-License-Identifier: GPL-3.0-or-later
#include "vst/Qor_VSTCustomModule.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string_view>

#include "common/Qor_Common.h"
#include "vst/Qor_VSTHostQuirks.h"
#include "vst/Qor_VSTIdentifiers.h"

namespace {

// Implements a configurable plug-in module on top of the basic one: declared properties and host
// requests end in the same fields and event callbacks. Setters ignore an unchanged value, store a
// new one, and then call a change hook that updates the record or tells the host or a callback.
// Each request handler translates the host's untyped arguments, calls the matching event if one is
// bound, and answers with a number. Host names are asked for once and cached, because quirk checks
// depend on them. The base class must be connected before the host is queried, and nothing may
// touch the module after close.
constexpr std::size_t kMaxHostNameLength = 64;
constexpr const char* kUnknownHost = "Unknown";
// Releases below this limit use the decimal version layout, the others the layout with shifted
// bytes.
constexpr int32_t kSmallReleaseLimit = 100;
constexpr double kVuScale = 32767.0;
// Starting from an unsigned literal keeps the value positive where intptr_t has 64 bits, instead
// of extending its top bit into the upper half.
constexpr intptr_t kCockosExtensionAnswer = static_cast<intptr_t>(0xBEEF0000u);
constexpr uint8_t kByteMask = 0xFF;
constexpr int kBitsPerByte = 8;
constexpr std::size_t kUniqueIDLength = 4;

// Half-way cases go to the even neighbour, whatever the host's rounding mode.
intptr_t RoundHalfToEven(double value) {
  // NaN and infinities must leave before the conversion below, where turning them into an integer
  // would be undefined.
  if (!std::isfinite(value)) return 0;
  constexpr double limit = static_cast<double>(std::numeric_limits<int32_t>::max());
  // Values beyond the 32-bit range are clamped symmetrically, to 2147483647 or -2147483647.
  if (std::fabs(value) > limit) return value > 0 ? static_cast<intptr_t>(limit) : -static_cast<intptr_t>(limit);
  const double lower = std::floor(value);
  const double fraction = value - lower;
  // floor makes the fraction non-negative for negative values too. So 2.5 has the even lower
  // neighbour 2 and stays there, 3.5 goes from 3 to 4, and -2.5 has the odd lower neighbour -3 and
  // goes up to -2.
  const bool roundUp = fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0.0);
  return static_cast<intptr_t>(roundUp ? lower + 1.0 : lower);
}

// With truncation off the text is stored whole; CopyHostText still limits it to the host's buffer
// when it is handed out.
std::string Truncated(const std::string& text, bool truncate, std::size_t length) {
  return truncate ? std::string(Utf8Prefix(text, length)) : text;
}

using TPropertySetter = void (*)(TCustomVSTModule&, const TDeclaredProperty&);

// The event is a template argument because a lambda can become a plain function pointer only
// without captures. Each event therefore gets its own setter, and all of them fit in one table.
template <auto TCustomVSTModule::*Event>
constexpr TPropertySetter kBindMethod = [](TCustomVSTModule& module, const TDeclaredProperty& property) {
  using TEvent = std::remove_reference_t<decltype(module.*Event)>;
  // The event's own type is passed on, so the method is looked up with the signature that this
  // event needs.
  module.*Event = module.FindMethod<TEvent>(property);
};

}  // namespace

// The base constructor has zeroed the record, so the version has to be computed once here; the
// version setters do nothing when a value equals the default.
TCustomVSTModule::TCustomVSTModule() { UpdateVersion(); }

TCustomVSTModule::~TCustomVSTModule() = default;

void TCustomVSTModule::SetAudioMaster(TAudioMasterCallbackFunc audioMaster) {
  // Must come first: it stores the callback through which every host query below goes.
  TBasicVSTModule::SetAudioMaster(audioMaster);
  // Asked for its side effect, filling the cached product name on connection.
  HostProduct();
  if (FPlugCategory != vpcShell) return;
  // The module stays a shell only if the host does not pick shell plug-ins by itself and answers
  // exactly 1 to the capability question. Otherwise the category falls back to vpcUnknown.
  if (!HostQuirks::ChoosesShellPluginsItself(HostProduct()) && HostCanDo("shellCategory") == 1) {
    // An id of 0 or less selects nothing. The host is told to read the record again only after a
    // selection has succeeded.
    const intptr_t currentId = HostCurrentId();
    if (currentId > 0 && SelectShellPlugin(static_cast<int32_t>(currentId))) HostIOChanged();
  } else {
    FPlugCategory = vpcUnknown;
  }
}

// The default knows no shell plug-ins and refuses each id; a module that offers some overrides
// this.
bool TCustomVSTModule::SelectShellPlugin(int32_t) { return false; }

intptr_t TCustomVSTModule::Dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  // Close destroys the module: nothing of it may be touched afterwards.
  if (opcode == effClose) return TBasicVSTModule::Dispatcher(opcode, index, value, ptr, opt);
  const intptr_t result = TBasicVSTModule::Dispatcher(opcode, index, value, ptr, opt);
  // Runs after the handler, so the callback sees its effects but cannot change the result. It is
  // also called for opcodes the base did not know and answered with 0.
  if (OnDispatcher) OnDispatcher(this, static_cast<TDispatcherOpcode>(opcode));
  return result;
}

void TCustomVSTModule::SetDeclaredProperty(const TDeclaredProperty& property) {
  using TModule = TCustomVSTModule;
  // Built on the first call and shared by all modules. The keys are views of string literals, so
  // they stay valid, and the entries capture nothing and get their module as an argument.
  static const std::map<std::string_view, TPropertySetter> setters = {
      {"EffectName", [](TModule& m, const TDeclaredProperty& p) { m.SetEffectName(DeclaredValue<std::string>(p)); }},
      {"ProductName", [](TModule& m, const TDeclaredProperty& p) { m.SetProductName(DeclaredValue<std::string>(p)); }},
      {"VendorName", [](TModule& m, const TDeclaredProperty& p) { m.SetVendorName(DeclaredValue<std::string>(p)); }},
      {"Version", [](TModule& m, const TDeclaredProperty& p) { m.SetVersionText(DeclaredValue<std::string>(p)); }},
      {"VersionMajor", [](TModule& m, const TDeclaredProperty& p) { m.SetVersionMajor(DeclaredInt32(p)); }},
      {"VersionMinor", [](TModule& m, const TDeclaredProperty& p) { m.SetVersionMinor(DeclaredInt32(p)); }},
      {"VersionRelease", [](TModule& m, const TDeclaredProperty& p) { m.SetVersionRelease(DeclaredInt32(p)); }},
      {"TruncateStrings", [](TModule& m, const TDeclaredProperty& p) { m.SetTruncateStrings(DeclaredValue<bool>(p)); }},
      {"Flags",
       [](TModule& m, const TDeclaredProperty& p) {
         // A set of names becomes a bit mask here, while the category below takes a single name.
         m.SetFlags(static_cast<TEffFlags>(IdentifierSetBits(EffFlagNames(), p)));
       }},
      {"PlugCategory",
       [](TModule& m, const TDeclaredProperty& p) {
         m.SetPlugCategory(static_cast<TVstPluginCategory>(IdentifierValue(PluginCategoryNames(), p)));
       }},
      {"UniqueID", [](TModule& m, const TDeclaredProperty& p) { m.SetUniqueID(DeclaredValue<std::string>(p)); }},
      {"numInputs", [](TModule& m, const TDeclaredProperty& p) { m.SetNumInputs(DeclaredInt32(p)); }},
      {"numOutputs", [](TModule& m, const TDeclaredProperty& p) { m.SetNumOutputs(DeclaredInt32(p)); }},
      {"InitialDelay", [](TModule& m, const TDeclaredProperty& p) { m.SetInitialDelay(DeclaredInt32(p)); }},
      {"RealQualities", [](TModule& m, const TDeclaredProperty& p) { m.SetRealQualities(DeclaredInt32(p)); }},
      {"OffQualities", [](TModule& m, const TDeclaredProperty& p) { m.SetOffQualities(DeclaredInt32(p)); }},
      {"IORatio", [](TModule& m, const TDeclaredProperty& p) { m.SetIORatio(static_cast<float>(DeclaredFloat(p))); }},
      {"TailSize", [](TModule& m, const TDeclaredProperty& p) { m.SetTailSize(DeclaredInt32(p)); }},
      {"CanDos", [](TModule& m, const TDeclaredProperty& p) { m.SetCanDos(IdentifierSetBits(CanDoNames(), p)); }},
      {"SampleRate",
       [](TModule& m, const TDeclaredProperty& p) { m.SetSampleRate(static_cast<float>(DeclaredFloat(p))); }},
      {"BlockSize", [](TModule& m, const TDeclaredProperty& p) { m.SetBlockSize(DeclaredInt32(p)); }},
      {"numCategories", [](TModule& m, const TDeclaredProperty& p) { m.SetNumCategories(DeclaredInt32(p)); }},
      {"KeysRequired", [](TModule& m, const TDeclaredProperty& p) { m.SetKeysRequired(DeclaredValue<bool>(p)); }},
      {"ProcessPrecisition",
       [](TModule& m, const TDeclaredProperty& p) {
         m.SetProcessPrecisition(static_cast<TProcessPrecision>(IdentifierValue(ProcessPrecisionNames(), p)));
       }},
      {"OnDispatcher", kBindMethod<&TModule::OnDispatcher>},
      {"OnGetVU", kBindMethod<&TModule::OnGetVU>},
      {"OnSampleRateChange", kBindMethod<&TModule::OnSampleRateChange>},
      {"OnBlockSizeChange", kBindMethod<&TModule::OnBlockSizeChange>},
      {"OnSuspend", kBindMethod<&TModule::OnSuspend>},
      {"OnResume", kBindMethod<&TModule::OnResume>},
      {"OnEditTop", kBindMethod<&TModule::OnEditTop>},
      {"OnEditSleep", kBindMethod<&TModule::OnEditSleep>},
      {"OnStartProcess", kBindMethod<&TModule::OnStartProcess>},
      {"OnStopProcess", kBindMethod<&TModule::OnStopProcess>},
      {"OnOpen", kBindMethod<&TModule::OnOpen>},
      {"OnClose", kBindMethod<&TModule::OnClose>},
      {"OnInitialize", kBindMethod<&TModule::OnInitialize>},
      {"OnInConnected", kBindMethod<&TModule::OnInConnected>},
      {"OnOutConnected", kBindMethod<&TModule::OnOutConnected>},
      {"OnInputProperties", kBindMethod<&TModule::OnInputProperties>},
      {"OnOutputProperties", kBindMethod<&TModule::OnOutputProperties>},
      {"OnOfflineNotify", kBindMethod<&TModule::OnOfflineNotify>},
      {"OnProcessVarIO", kBindMethod<&TModule::OnProcessVarIO>},
      {"OnSpeakerArrangementChanged", kBindMethod<&TModule::OnSpeakerArrangementChanged>},
      {"OnSoftBypass", kBindMethod<&TModule::OnSoftBypass>},
      {"OnVendorSpecific", kBindMethod<&TModule::OnVendorSpecific>},
      {"OnCanDo", kBindMethod<&TModule::OnCanDo>},
      {"OnEditorKnobMode", kBindMethod<&TModule::OnEditorKnobMode>},
      {"OnSetPanLaw", kBindMethod<&TModule::OnSetPanLaw>},
      {"OnEditOpen", kBindMethod<&TModule::OnEditOpen>},
      {"OnEditClose", kBindMethod<&TModule::OnEditClose>},
      {"OnEditGetSize", kBindMethod<&TModule::OnEditGetSize>},
      {"OnEditIdle", kBindMethod<&TModule::OnEditIdle>},
      {"OnEditorKeyDown", kBindMethod<&TModule::OnEditorKeyDown>},
      {"OnEditorKeyUp", kBindMethod<&TModule::OnEditorKeyUp>},
      {"OnCheckKey", kBindMethod<&TModule::OnCheckKey>},
  };
  const auto found = setters.find(property.Name);
  // Names missing from the table belong to the base class, which decides what to do with them.
  if (found == setters.end()) return TBasicVSTModule::SetDeclaredProperty(property);
  found->second(*this, property);
}

const std::string& TCustomVSTModule::HostName(std::string& cache, bool (TBasicVSTModule::*ask)(char*)) {
  // An empty or unknown name is not final. A name asked for before the callback is set becomes
  // "Unknown", and this lets the next call ask again once the host is connected.
  if (!cache.empty() && cache != kUnknownHost) return cache;
  std::string buffer(kHostTextBufferSize, '\0');
  // The member pointer refers to a virtual wrapper, so a module that overrides the wrapper is
  // asked through its override.
  const bool answered = (this->*ask)(buffer.data());
  buffer[kHostTextBufferSize - 1] = '\0';  // a host that fills the whole buffer gets no zero from us otherwise
  // c_str() cuts the text at the first zero; without that the cached name would carry the buffer's
  // padding and match no comparison.
  cache = answered ? Truncated(buffer.c_str(), FTruncateStrings, kMaxHostNameLength) : kUnknownHost;
  return cache;
}

// The reference is to the cached string, which a later call may refill while the name is still
// unknown.
const std::string& TCustomVSTModule::HostProduct() { return HostName(FHostProduct, &TBasicVSTModule::HostGetProductString); }
const std::string& TCustomVSTModule::HostVendor() { return HostName(FHostVendor, &TBasicVSTModule::HostGetVendorString); }

void TCustomVSTModule::SetEffectName(const std::string& value) {
  FEffectName = Truncated(value, FTruncateStrings, kVstMaxEffectNameLength);
}
void TCustomVSTModule::SetProductName(const std::string& value) {
  FProductName = Truncated(value, FTruncateStrings, kVstMaxProductStringLength);
}
void TCustomVSTModule::SetVendorName(const std::string& value) {
  FVendorName = Truncated(value, FTruncateStrings, kVstMaxVendorStringLength);
}

void TCustomVSTModule::SetVersionMajor(int32_t value) {
  // The record holds only the combined number, so each changed part triggers a full recomputation.
  if (value != FVersionMajor) FVersionMajor = value, UpdateVersion();
}
void TCustomVSTModule::SetVersionMinor(int32_t value) {
  if (value != FVersionMinor) FVersionMinor = value, UpdateVersion();
}
void TCustomVSTModule::SetVersionRelease(int32_t value) {
  if (value != FVersionRelease) FVersionRelease = value, UpdateVersion();
}

void TCustomVSTModule::UpdateVersion() {
  constexpr int32_t kMajorScale = 1000, kMinorScale = 100, kMajorShift = 16, kMinorShift = 8;
  // Version 1.2 release 3 gives 1000 + 200 + 3 = 1203. With release 100 the other layout applies:
  // 65536 + 512 + 100 = 66148. In the decimal form a minor number of 10 or more carries into the
  // thousands.
  FEffect.Version = FVersionRelease < kSmallReleaseLimit
                        ? FVersionMajor * kMajorScale + FVersionMinor * kMinorScale + FVersionRelease
                        : (FVersionMajor << kMajorShift) + (FVersionMinor << kMinorShift) + FVersionRelease;
}

TEffFlags TCustomVSTModule::GetFlags() const { return static_cast<TEffFlags>(FEffect.EffectFlags); }

void TCustomVSTModule::SetFlags(TEffFlags value) {
  // The comparison keeps FlagsChanged from running when nothing changed.
  if (value == GetFlags()) return;
  FEffect.EffectFlags = value;
  FlagsChanged();
}

std::string TCustomVSTModule::GetUniqueID() const {
  std::string text(kUniqueIDLength, '\0');
  const auto id = static_cast<uint32_t>(FEffect.UniqueID);
  // Takes the most significant byte first, with shifts of 24, 16, 8 and 0, so 0x41424344 reads
  // "ABCD". The result is always four characters, and zero bytes remain in it.
  for (std::size_t position = 0; position < kUniqueIDLength; ++position)
    text[position] = static_cast<char>((id >> (kBitsPerByte * (kUniqueIDLength - 1 - position))) & kByteMask);
  return text;
}

// The reverse of GetUniqueID. "ABCD" becomes 0x41424344 and the short "AB" becomes 0x41420000;
// characters after the fourth are ignored.
void TCustomVSTModule::SetUniqueID(const std::string& value) {
  uint32_t id = 0;
  for (std::size_t position = 0; position < kUniqueIDLength; ++position) {
    // The cast to an unsigned byte matters: a negative char would extend its sign and overwrite
    // the characters already shifted up.
    const uint8_t character = position < value.size() ? static_cast<uint8_t>(value[position]) : 0;
    id = id << kBitsPerByte | character;
  }
  FEffect.UniqueID = static_cast<TChunkName>(id);
}

void TCustomVSTModule::SetNumInputs(int32_t value) {
  if (value == FEffect.numInputs) return;
  // The record is updated before the hook runs, so a host that reads it again on the notification
  // finds the new count.
  FEffect.numInputs = value;
  NumInputsChanged();
}

void TCustomVSTModule::SetNumOutputs(int32_t value) {
  if (value == FEffect.numOutputs) return;
  FEffect.numOutputs = value;
  NumOutputsChanged();
}

// Channel changes are reported to every host, without the quirk check that ReportIOChanged makes
// for a changed delay.
void TCustomVSTModule::NumInputsChanged() { HostIOChanged(); }
void TCustomVSTModule::NumOutputsChanged() { HostIOChanged(); }

void TCustomVSTModule::SetInitialDelay(int32_t value) {
  if (value == FInitialDelay) return;
  FInitialDelay = value;
  InitialDelayChanged();
}

void TCustomVSTModule::InitialDelayChanged() {
  // The module's own delay and the record's field are separate copies; they are brought together
  // before the host hears of the change.
  FEffect.InitialDelay = FInitialDelay;
  ReportIOChanged();
}

void TCustomVSTModule::ReportIOChanged() {
  // Hosts known to mishandle the notification do not get it; for them the new value only stands in
  // the record.
  if (!HostQuirks::MishandlesIOChanged(HostProduct())) HostIOChanged();
}

void TCustomVSTModule::SetSampleRate(float value) {
  // An exact comparison is enough, as it only suppresses repeated notifications of the same rate.
  if (value == FSampleRate) return;
  FSampleRate = value;
  SampleRateChanged();
}

void TCustomVSTModule::SampleRateChanged() {
  if (OnSampleRateChange) OnSampleRateChange(this, FSampleRate);
}

void TCustomVSTModule::SetBlockSize(int32_t value) {
  if (value == FBlockSize) return;
  FBlockSize = value;
  BlockSizeChanged();
}

void TCustomVSTModule::BlockSizeChanged() {
  if (OnBlockSizeChange) OnBlockSizeChange(this, FBlockSize);
}

double TCustomVSTModule::UpdateSampleRate() {
  const double rate = TBasicVSTModule::UpdateSampleRate();
  // A missing or unusable answer leaves the current rate alone, yet the caller still gets the
  // host's raw answer and can tell the two apart.
  if (rate > 0) SetSampleRate(static_cast<float>(rate));
  return rate;
}

int32_t TCustomVSTModule::UpdateBlockSize() {
  const int32_t size = TBasicVSTModule::UpdateBlockSize();
  // The same rule as for the rate: only a positive size is stored, and the raw answer is returned.
  if (size > 0) SetBlockSize(size);
  return size;
}

void TCustomVSTModule::SetOnProcessEx(const TProcessAudioEvent& value) {
  // Binding the handler that is already set does not run the change hook. The three process
  // setters share this pattern, each with its own hook.
  if (value == FOnProcessEx) return;
  FOnProcessEx = value;
  ProcessChanged();
}
void TCustomVSTModule::SetOnProcess32ReplacingEx(const TProcessAudioEvent& value) {
  if (value == FOnProcess32ReplacingEx) return;
  FOnProcess32ReplacingEx = value;
  Process32ReplacingChanged();
}
void TCustomVSTModule::SetOnProcess64ReplacingEx(const TProcessDoubleEvent& value) {
  if (value == FOnProcess64ReplacingEx) return;
  FOnProcess64ReplacingEx = value;
  Process64ReplacingChanged();
}

void TCustomVSTModule::HostCallProcess(float** inputs, float** outputs, int32_t sampleFrames) {
  // With no handler bound the block passes without a write, so the outputs keep their contents.
  if (FOnProcessEx) FOnProcessEx(inputs, outputs, sampleFrames);
}
void TCustomVSTModule::HostCallProcess32Replacing(float** inputs, float** outputs, int32_t sampleFrames) {
  if (FOnProcess32ReplacingEx) FOnProcess32ReplacingEx(inputs, outputs, sampleFrames);
}
void TCustomVSTModule::HostCallProcess64Replacing(double** inputs, double** outputs, int32_t sampleFrames) {
  if (FOnProcess64ReplacingEx) FOnProcess64ReplacingEx(inputs, outputs, sampleFrames);
}

// This level has no parameters: reads give 0 and writes are dropped until a derived module
// overrides both.
float TCustomVSTModule::HostCallGetParameter(int32_t) { return 0.0f; }
void TCustomVSTModule::HostCallSetParameter(int32_t, float) {}

// The buffer size counts the terminating zero, so it must be at least 1, and a 64-byte buffer
// takes 63 bytes of text. The bytes after the terminator are left as they were.
void TCustomVSTModule::CopyHostText(const std::string& text, void* buffer, std::size_t bufferSize) {
  const std::string_view fitting = Utf8Prefix(text, bufferSize - 1);
  std::memcpy(buffer, fitting.data(), fitting.size());
  static_cast<char*>(buffer)[fitting.size()] = '\0';
}

// The three defaults decline, which their handlers report to the host as 0.
bool TCustomVSTModule::OfflinePrepare(void*, intptr_t) { return false; }
bool TCustomVSTModule::OfflineRun(void*, intptr_t) { return false; }
bool TCustomVSTModule::GetSpeakerArrangement(intptr_t, void*) { return false; }

// Request handlers, in opcode order.

intptr_t TCustomVSTModule::HostCallOpen(int32_t Index, intptr_t Value, void* Ptr, float Opt) {
  // The base goes first and installs the forwarding entries, so OnOpen runs with the record
  // already open.
  const intptr_t result = TBasicVSTModule::HostCallOpen(Index, Value, Ptr, Opt);
  if (OnOpen) OnOpen(this);
  return result;
}

intptr_t TCustomVSTModule::HostCallClose(int32_t Index, intptr_t Value, void* Ptr, float Opt) {
  // OnClose has to run while the module still exists. If it throws, the answer is 0 and the base
  // is not called, so the module stays alive and open.
  try {
    if (OnClose) OnClose(this);
  } catch (...) {
    return 0;
  }
  // The module is destroyed inside this call; only its result may be passed on.
  return TBasicVSTModule::HostCallClose(Index, Value, Ptr, Opt);
}

intptr_t TCustomVSTModule::HostCallGetVu(int32_t, intptr_t, void*, float) {
  if (!OnGetVU) return 0;
  // The callback writes the level through the argument; if it writes nothing, the answer is 0.
  float vu = 0.0f;
  OnGetVU(vu);
  // Full scale 1.0 becomes 32767, and 0.5 gives 16383.5, which goes to the even 16384.
  return RoundHalfToEven(static_cast<double>(vu) * kVuScale);
}

intptr_t TCustomVSTModule::HostCallSetSampleRate(int32_t, intptr_t, void*, float Opt) {
  // The answer is 1 even when the rate was ignored as unusable.
  SetHostSampleRate(Opt);
  return 1;
}

intptr_t TCustomVSTModule::HostCallSetBlockSize(int32_t, intptr_t Value, void*, float) {
  SetHostBlockSize(Value);
  return 0;
}

// A host's rate or block size that no processing can use is ignored.
void TCustomVSTModule::SetHostSampleRate(float rate) {
  // A comparison alone would let infinity through, so finiteness is tested as well. NaN, zero and
  // negative rates keep the previous rate.
  if (std::isfinite(rate) && rate > 0.0f) SetSampleRate(rate);
}

void TCustomVSTModule::SetHostBlockSize(intptr_t size) {
  // The range is checked on the wide value, since narrowing first could turn a huge size into a
  // plausible small one.
  if (size > 0 && size <= std::numeric_limits<int32_t>::max()) SetBlockSize(static_cast<int32_t>(size));
}

intptr_t TCustomVSTModule::HostCallMainsChanged(int32_t, intptr_t Value, void*, float) {
  // Zero switches processing off and any other value switches it on.
  if (Value == 0) {
    if (OnSuspend) OnSuspend(this);
  } else {
    if (OnResume) OnResume(this);
    // Events are requested on each resume, after the callback has prepared the module, and whether
    // or not a callback is bound.
    HostWantEvents(1);
  }
  return 0;
}

intptr_t TCustomVSTModule::HostCallEditTop(int32_t, intptr_t, void*, float) {
  if (OnEditTop) OnEditTop(this);
  return 0;
}

intptr_t TCustomVSTModule::HostCallEditSleep(int32_t, intptr_t, void*, float) {
  if (OnEditSleep) OnEditSleep(this);
  return 0;
}

// Accepts the events without looking at them; a module that uses them overrides this handler.
intptr_t TCustomVSTModule::HostCallProcessEvents(int32_t, intptr_t, void*, float) { return 1; }

intptr_t TCustomVSTModule::HostCallConnectInput(int32_t Index, intptr_t Value, void*, float) {
  if (OnInConnected) OnInConnected(this, Index, Value != 0);
  return 1;
}

intptr_t TCustomVSTModule::HostCallConnectOutput(int32_t Index, intptr_t Value, void*, float) {
  if (OnOutConnected) OnOutConnected(this, Index, Value != 0);
  return 1;
}

// Serves both directions; the callers supply the channel count, the texts and the event. The index
// counts from 0 but the labels from 1, so input 0 becomes "Input #1" and "In1".
intptr_t TCustomVSTModule::PinProperties(int32_t index, void* ptr, int32_t channels, const char* caption,
                                         const char* shortLabel, const TOnGetChannelPropertiesEvent& callback) {
  // Rejected before anything is written, so the host's structure is unchanged after an answer of
  // 0.
  if (index < 0 || index >= channels || !ptr) return 0;
  auto& pin = *static_cast<TVstPinProperties*>(ptr);
  const std::string number = std::to_string(index + 1);
  CopyHostText(caption + number, pin.Caption, sizeof(pin.Caption));
  CopyHostText(shortLabel + number, pin.ShortLabel, sizeof(pin.ShortLabel));
  // Other channel counts have no matching arrangement here, and the field keeps what the host put
  // in it.
  switch (channels) {
    case 1: pin.ArrangementType = satMono; break;
    case 2: pin.ArrangementType = satStereo; break;
    case 4: pin.ArrangementType = satQuadro; break;
    default: break;
  }
  // Only the low byte of the flags is ours to write.
  uint8_t flags = 1u << vppIsActive;
  // The stereo bit depends on the total count, so with two channels both pins carry it.
  if (channels == 2) flags |= 1u << vppIsStereo;
  std::memcpy(&pin.Flags, &flags, sizeof(flags));
  // The callback runs last, so it can change each value filled in above, and its answer decides
  // whether the host gets 1 or 0. Without one the defaults count as success.
  return callback ? (callback(this, index, pin) ? 1 : 0) : 1;
}

intptr_t TCustomVSTModule::HostCallGetInputProperties(int32_t Index, intptr_t, void* Ptr, float) {
  return PinProperties(Index, Ptr, FEffect.numInputs, "Input #", "In", OnInputProperties);
}

intptr_t TCustomVSTModule::HostCallGetOutputProperties(int32_t Index, intptr_t, void* Ptr, float) {
  return PinProperties(Index, Ptr, FEffect.numOutputs, "Output #", "Out", OnOutputProperties);
}

intptr_t TCustomVSTModule::HostCallGetPlugCategory(int32_t, intptr_t, void*, float) { return FPlugCategory; }

intptr_t TCustomVSTModule::HostCallOfflineNotify(int32_t Index, intptr_t Value, void* Ptr, float) {
  if (!OnOfflineNotify) return 0;
  // The host's start flag arrives in the index and the count in the value; both are converted to
  // the types the event takes.
  OnOfflineNotify(this, Ptr, static_cast<int32_t>(Value), Index != 0);
  return 1;
}

intptr_t TCustomVSTModule::HostCallOfflinePrepare(int32_t, intptr_t Value, void* Ptr, float) {
  return OfflinePrepare(Ptr, Value) ? 1 : 0;
}

intptr_t TCustomVSTModule::HostCallOfflineRun(int32_t, intptr_t Value, void* Ptr, float) {
  return OfflineRun(Ptr, Value) ? 1 : 0;
}

intptr_t TCustomVSTModule::HostCallProcessVarIo(int32_t, intptr_t, void* Ptr, float) {
  if (!OnProcessVarIO) return 0;
  OnProcessVarIO(this, Ptr);
  return 1;
}

intptr_t TCustomVSTModule::HostCallSetSpeakerArrangement(int32_t, intptr_t Value, void* Ptr, float) {
  // Two pointers arrive here, the input arrangement in the integer value and the output
  // arrangement in the pointer. Both are needed before either is used.
  if (!Value || !Ptr) return 0;
  if (OnSpeakerArrangementChanged)
    OnSpeakerArrangementChanged(this, reinterpret_cast<TVstSpeakerArrangement*>(Value),
                                static_cast<TVstSpeakerArrangement*>(Ptr));
  return 1;
}

intptr_t TCustomVSTModule::HostCallSetBlockSizeAndSampleRate(int32_t, intptr_t Value, void*, float Opt) {
  // The two parts are checked separately, so a bad rate does not keep a good block size from being
  // stored. The rate's callback comes first.
  SetHostSampleRate(Opt);
  SetHostBlockSize(Value);
  return 1;
}

intptr_t TCustomVSTModule::HostCallSetBypass(int32_t, intptr_t Value, void*, float) {
  // An answer of 0 tells the host that this module has no bypass of its own.
  if (!OnSoftBypass) return 0;
  OnSoftBypass(this, Value != 0);
  return 1;
}

intptr_t TCustomVSTModule::HostCallGetEffectName(int32_t, intptr_t, void* Ptr, float) {
  if (!Ptr) return 0;
  // The limit is the size assumed for the host's buffer, terminator included, so a name of exactly
  // that many bytes is handed out shorter.
  CopyHostText(FEffectName, Ptr, kVstMaxEffectNameLength);
  return 1;
}

intptr_t TCustomVSTModule::HostCallGetVendorString(int32_t, intptr_t, void* Ptr, float) {
  if (!Ptr) return 0;
  CopyHostText(FVendorName, Ptr, kVstMaxVendorStringLength);
  return 1;
}

intptr_t TCustomVSTModule::HostCallGetProductString(int32_t, intptr_t, void* Ptr, float) {
  if (!Ptr) return 0;
  // With no product name declared, the effect name stands in for it.
  CopyHostText(FProductName.empty() ? FEffectName : FProductName, Ptr, kVstMaxProductStringLength);
  return 1;
}

intptr_t TCustomVSTModule::HostCallGetVendorVersion(int32_t, intptr_t, void*, float) { return FEffect.Version; }

intptr_t TCustomVSTModule::HostCallVendorSpecific(int32_t Index, intptr_t Value, void* Ptr, float Opt) {
  // The event's own result is returned unchanged, unlike most events here, after which the handler
  // answers a fixed 1.
  return OnVendorSpecific ? OnVendorSpecific(this, Index, Value, Ptr, Opt) : 0;
}

intptr_t TCustomVSTModule::HostCallCanDo(int32_t, intptr_t, void* Ptr, float) {
  if (!Ptr) return 0;
  const char* text = static_cast<const char*>(Ptr);
  // Stays 0 for a text that is not in the table, which tells "not known" apart from the -1 of a
  // known but undeclared ability.
  intptr_t answer = 0;
  for (int32_t member = 0; member < kVstCanDoCount; ++member) {
    const auto canDo = static_cast<TVstCanDo>(member);
    if (std::strcmp(text, CanDoText(canDo)) != 0) continue;
    const bool declared = (FCanDos & CanDoBit(canDo)) != 0;
    // This one ability is answered with a special value, and with 0 rather than -1 when it is not
    // declared.
    if (canDo == vcdCockosExtension)
      answer = declared ? kCockosExtensionAnswer : 0;
    else
      answer = declared ? 1 : -1;
    break;
  }
  // The callback is told; the table's answer is what the host receives.
  if (OnCanDo) OnCanDo(this, text);
  return answer;
}

intptr_t TCustomVSTModule::HostCallGetTailSize(int32_t, intptr_t, void*, float) { return FTailSize; }
// Inverted on purpose: hosts read 1 as "the editor needs no keys" and stop
// sending them; 0 (keys required) keeps them coming.
intptr_t TCustomVSTModule::HostCallKeysRequired(int32_t, intptr_t, void*, float) { return FKeysRequired ? 0 : 1; }
intptr_t TCustomVSTModule::HostCallGetVstVersion(int32_t, intptr_t, void*, float) { return kVstVersion; }

intptr_t TCustomVSTModule::HostCallSetEditKnobMode(int32_t, intptr_t Value, void*, float) {
  if (!OnEditorKnobMode) return 0;
  OnEditorKnobMode(this, Value);
  return 1;
}

intptr_t TCustomVSTModule::HostCallGetSpeakerArrangement(int32_t, intptr_t Value, void* Ptr, float) {
  return GetSpeakerArrangement(Value, Ptr) ? 1 : 0;
}

intptr_t TCustomVSTModule::HostCallStartProcess(int32_t, intptr_t, void*, float) {
  if (!OnStartProcess) return 0;
  OnStartProcess(this);
  return 1;
}

intptr_t TCustomVSTModule::HostCallStopProcess(int32_t, intptr_t, void*, float) {
  if (!OnStopProcess) return 0;
  OnStopProcess(this);
  return 1;
}

// Echoes the number of samples back and stores nothing.
intptr_t TCustomVSTModule::HostCallSetTotalSampleToProcess(int32_t, intptr_t Value, void*, float) { return Value; }

intptr_t TCustomVSTModule::HostCallSetPanLaw(int32_t, intptr_t Value, void*, float Opt) {
  if (!OnSetPanLaw) return 0;
  // The law type comes in the value and its level in the float argument.
  OnSetPanLaw(this, static_cast<TVstPanLawType>(Value), Opt);
  return 1;
}

intptr_t TCustomVSTModule::HostCallSetProcessPrecision(int32_t, intptr_t, void*, float) {
  // Answers with the precision the module declares and does not look at the one the host asked
  // for.
  return FProcessPrecisition;
}

// Speaker-arrangement utilities.

namespace {
TVstSpeakerProperties* Speaker(TVstSpeakerArrangement* arrangement, int32_t index) {
  // The speakers follow a header of fixed size in one block. The offset to them is counted in
  // bytes, and only then is the index applied in whole speaker records.
  return reinterpret_cast<TVstSpeakerProperties*>(reinterpret_cast<uint8_t*>(arrangement) +
                                                  kVstSpeakerArrangementHeaderSize) + index;
}
}  // namespace

bool TCustomVSTModule::AllocateArrangement(TVstSpeakerArrangement*& arrangement, int32_t channels) {
  // Tested before the old block is released, so a negative count leaves the caller's arrangement
  // intact. Zero is allowed and gives a header alone.
  if (channels < 0) return false;
  // The old pointer must be null or come from this allocator, since it is passed to free. Its
  // contents are lost even if the new allocation fails.
  DeallocateArrangement(arrangement);
  const std::size_t size =
      kVstSpeakerArrangementHeaderSize + sizeof(TVstSpeakerProperties) * static_cast<std::size_t>(channels);
  // calloc clears the block, so the type and all speaker records start as zero. On failure the
  // caller's pointer is null.
  arrangement = static_cast<TVstSpeakerArrangement*>(std::calloc(1, size));
  if (!arrangement) return false;
  arrangement->numChannels = channels;
  return true;
}

bool TCustomVSTModule::DeallocateArrangement(TVstSpeakerArrangement*& arrangement) {
  std::free(arrangement);
  // Clearing the caller's pointer makes a second call harmless, because free accepts null.
  arrangement = nullptr;
  return true;
}

bool TCustomVSTModule::CopySpeaker(TVstSpeakerProperties* dest, const TVstSpeakerProperties* source) {
  if (!dest || !source) return false;
  std::memcpy(dest, source, sizeof(TVstSpeakerProperties));
  return true;
}

bool TCustomVSTModule::MatchArrangement(TVstSpeakerArrangement*& dest, const TVstSpeakerArrangement* source) {
  // The destination is released and rebuilt before the source is read any further, so the two must
  // not be the same block. A null source leaves the destination untouched.
  if (!source || !AllocateArrangement(dest, source->numChannels)) return false;
  dest->VType = source->VType;
  // Speaker takes a non-const pointer; the source is only read through it.
  auto* sourceArrangement = const_cast<TVstSpeakerArrangement*>(source);
  bool copied = true;
  // The copy stands before the && so that it runs for each channel even after an earlier one has
  // failed.
  for (int32_t channel = 0; channel < source->numChannels; ++channel)
    copied = CopySpeaker(Speaker(dest, channel), Speaker(sourceArrangement, channel)) && copied;
  return copied;
}
