// SPDX-License-Identifier: GPL-3.0-or-later
#include "vst/Qor_VSTModuleWithPrograms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/Qor_Common.h"
#include "platform/Qor_Locale.h"
#include "vst/Qor_VSTParameterText.h"

namespace {

// Parameter texts: our stored name limit (terminating zero included)
// bounds every copy, since the host passes no buffer size; TruncateStrings
// cuts to the standard's 8 characters.
constexpr std::size_t kParameterTextBufferSize = 64;
// Texts the host hands in are read up to their zero, but never further than this.
constexpr std::size_t kMaxTypedTextLength = 256;
constexpr int kDisplayDigits = 4;
constexpr int kChunkDisplayDigits = 15;
constexpr int kVendorDisplayDigits = 5;
// Returned when this layer has answered a vendor request itself; for other requests the base
// layer's answer is passed on.
constexpr intptr_t kVendorExtensionAnswer = 0xBEEF;
// The literal has its top bit set, so as an int32_t it is negative; the cast gives it the type of
// the Index it is compared with.
constexpr int32_t kVendorParameterRange = static_cast<int32_t>(0xDEADBEF0u);
// Size of the length field in front of each chunk in a bank image: 4 bytes.
constexpr std::size_t kChunkLengthSize = sizeof(int32_t);

// The text need not end in a zero within MaxLength: strnlen stops there, so 300 characters read
// with a limit of 256 yield the first 256. Ptr must not be null, which both callers test first.
std::string HostText(const void* Ptr, std::size_t MaxLength) {
  const char* Text = static_cast<const char*>(Ptr);
  return std::string(Text, strnlen(Text, MaxLength));
}

// Shifting instead of copying the integer's memory keeps the image the same on every processor:
// 258 (0x0102) is written as 02 01 00 00.
void AppendLittleEndian(TMemoryStream& Stream, uint32_t Value) {
  uint8_t Bytes[kChunkLengthSize];
  for (std::size_t Index = 0; Index < kChunkLengthSize; ++Index) Bytes[Index] = static_cast<uint8_t>(Value >> (8 * Index));
  Stream.Write(Bytes, sizeof(Bytes));
}

// Works from the highest byte down, so 02 01 00 00 gives 258 again. A stored length above
// INT32_MAX comes back negative, and LoadBankImage refuses it.
int32_t ReadLittleEndian(const uint8_t* Bytes) {
  uint32_t Value = 0;
  // The test runs before the decrement, so the body sees 3, 2, 1, 0 and the unsigned index is not
  // used after it wraps.
  for (std::size_t Index = kChunkLengthSize; Index-- > 0;) Value = Value << 8 | Bytes[Index];
  return static_cast<int32_t>(Value);
}

// Clearing first keeps the tail of a longer earlier chunk from surviving, and the final rewind
// lets a load handler read from the first byte.
void LoadStream(TMemoryStream& Stream, const uint8_t* Bytes, std::size_t Size) {
  Stream.Clear();
  Stream.Write(Bytes, Size);
  Stream.SetPosition(0);
}

}  // namespace

TVSTModuleWithPrograms::TVSTModuleWithPrograms() = default;

TVSTModuleWithPrograms::~TVSTModuleWithPrograms() = default;

// Each program gets its OnInitialize before program 0 is selected. The selection does nothing if
// ProgramCreated has already made it, or if there are no programs, which leaves the current index
// at -1.
void TVSTModuleWithPrograms::BeginReadDeclaration() {
  for (int32_t Index = 0; Index < FPrograms.Count(); ++Index)
    if (FPrograms[Index].OnInitialize) FPrograms[Index].OnInitialize(&FPrograms[Index]);
  SetCurrentProgram(0);
}

void TVSTModuleWithPrograms::EndReadDeclaration() { FParameterCategories.CheckParametersInUse(); }

void TVSTModuleWithPrograms::ParameterCountChanged(int32_t Count) {
  FEffect.numParams = Count;
  // Sized in chunk mode too: every valid parameter index has its slot.
  SetParameterCount(Count);
  // In chunk mode the programs get no per-parameter storage from here; the module keeps its state
  // in chunks and answers reads through OnGetChunkParameter.
  if (IsChunkMode()) return;
  for (int32_t Index = 0; Index < FPrograms.Count(); ++Index) FPrograms[Index].SetParameterCount(Count);
}

// A negative count is treated as 0, since the cast would otherwise turn it into a huge size.
// Growing can move the slots, so a reference taken before a resize must not be used after it.
void TVSTModuleWithPrograms::SetParameterCount(int32_t Value) {
  FParameter.resize(static_cast<std::size_t>(std::max(Value, 0)));
}

void TVSTModuleWithPrograms::ProgramCreated(int32_t Count) {
  // Must come before the selection: SetCurrentProgram refuses an index that is not below
  // FEffect.numPrograms.
  FEffect.numPrograms = Count;
  // The first program created becomes current; later ones leave the choice alone.
  if (FCurProgram < 0) SetCurrentProgram(0);
}

// Parameters

float TVSTModuleWithPrograms::Parameter(int32_t Index) {
  // Chunk mode is tested first because neither the programs nor FParameter hold the values then.
  // The index goes to the handler unchecked.
  if (IsChunkMode()) return OnGetChunkParameter ? OnGetChunkParameter(this, Index) : 0.0f;
  if (!FParameterProperties.ValidIndex(Index)) return 0.0f;
  // A selected program owns the values; the module's own slots serve just while there is none.
  if (FPrograms.Count() > 0 && FCurProgram >= 0) return FPrograms[FCurProgram].Parameter(Index);
  return FParameter[static_cast<std::size_t>(Index)].Load();
}

void TVSTModuleWithPrograms::CheckParameterIndex(int32_t Index) const {
  if (!FParameterProperties.ValidIndex(Index)) throw Exception(FormatText("Index out of bounds (%d)", Index));
}

// Value is passed by reference and the declaration's handler goes first, so the module's handler
// sees its correction: if the first turns 0.7 into 0.5, the second receives 0.5, and SetParameter
// stores what is left after both.
void TVSTModuleWithPrograms::RunParameterCallbacks(TCustomVstParameterProperty& Declaration, int32_t Index,
                                                   float& Value) {
  if (Declaration.OnParameterChange) Declaration.OnParameterChange(this, Index, Value);
  if (OnParameterChange) OnParameterChange(this, Index, Value);
}

void TVSTModuleWithPrograms::SetParameter(int32_t Index, float Value) {
  CheckParameterIndex(Index);
  TCustomVstParameterProperty& Declaration = FParameterProperties[Index];
  if (IsChunkMode()) {
    // Nothing is stored in chunk mode, so these callbacks are the sole receivers of the value.
    RunParameterCallbacks(Declaration, Index, Value);
  } else if (FPrograms.Count() > 0 && FCurProgram >= 0) {
    TCustomVstProgram& Program = FPrograms[FCurProgram];
    // Stored before the callbacks so that a handler calling Parameter() already reads the new
    // value, then stored again below to keep any change the handlers made. Program is bound once,
    // so the second store reaches the same program even if a handler switches the current one.
    Program.SetParameter(Index, Value);
    float Stored = Program.Parameter(Index);
    RunParameterCallbacks(Declaration, Index, Stored);
    Program.SetParameter(Index, Stored);
  } else {
    TSharedFloat& Stored = FParameter[static_cast<std::size_t>(Index)];
    // The same double store as in the program branch, on the module's own slot.
    Stored.Store(Value);
    RunParameterCallbacks(Declaration, Index, Value);
    Stored.Store(Value);
  }
  EditorPostUpdate();
}

// An unknown index is ignored here, where SetParameter would throw. A parameter that cannot be
// automated is still set, but the host gets no notice.
void TVSTModuleWithPrograms::SetParameterAutomated(int32_t Index, float Value) {
  if (!FParameterProperties.ValidIndex(Index)) return;
  SetParameter(Index, Value);
  TCustomVstParameterProperty& Declaration = FParameterProperties[Index];
  // The value is in place before the host hears of it, so a host that reads the parameter back
  // during the notice does not get the old one. The notice carries the host's scale, not the real
  // value.
  if (Declaration.CanBeAutomated()) HostAutomate(Index, Declaration.Parameter2VSTParameter(Value));
}

// Text goes through the default parser if it is enabled, then through the custom handler, which
// can override the parsed number. The result tells whether either of them exists, not whether the
// text could be read.
bool TVSTModuleWithPrograms::StringToParameter(int32_t Index, const std::string& Text) {
  CheckParameterIndex(Index);
  TCustomVstParameterProperty& Declaration = FParameterProperties[Index];
  const bool Handled = Declaration.OnStringToParameter || Declaration.UseDefaultString2ParameterHandler();
  // The current value is the starting point, so text that nobody can read sets the parameter to
  // what it already was.
  float Value = Parameter(Index);
  if (Declaration.UseDefaultString2ParameterHandler()) {
    const auto Typed = ParseParameterText(Text, Declaration.Units(), DecimalSeparator());
    // A number too large for a single would store infinity; it counts as no number.
    if (Typed && std::isfinite(static_cast<float>(*Typed))) Value = static_cast<float>(*Typed);
  }
  if (Declaration.OnStringToParameter) Declaration.OnStringToParameter(this, Index, Text, Value);
  // What is stored must be what the host reads back: a typed value outside
  // the range would play one thing while the host saves the clamped other.
  const auto [Lowest, Highest] = std::minmax({Declaration.Min(), Declaration.Max()});
  SetParameterAutomated(Index, std::clamp(Value, Lowest, Highest));
  return Handled;
}

float TVSTModuleWithPrograms::HostCallGetParameter(int32_t index) {
  if (!FParameterProperties.ValidIndex(index)) return 0.0f;
  return FParameterProperties[index].Parameter2VSTParameter(Parameter(index));
}

// The host sends its own scale, which is converted to the real value before storing. An unknown
// index is reported through OnParameterSizeFailed instead of the exception SetParameter would
// raise.
void TVSTModuleWithPrograms::HostCallSetParameter(int32_t index, float value) {
  if (!FParameterProperties.ValidIndex(index)) {
    if (OnParameterSizeFailed) OnParameterSizeFailed(this);
    return;
  }
  SetParameter(index, FParameterProperties[index].VSTParameter2Parameter(value));
}

void TVSTModuleWithPrograms::CopyParameterText(const std::string& Text, void* Ptr) const {
  // This cut depends on TruncateStrings(); the byte limit on the copy below holds either way.
  const std::string_view Cut = TruncateStrings() ? Utf8Prefix(Text, kVstMaxParamStrLen) : std::string_view(Text);
  CopyHostText(std::string(Cut), Ptr, kParameterTextBufferSize);
}

intptr_t TVSTModuleWithPrograms::HostCallGetParamName(int32_t Index, intptr_t, void* Ptr, float) {
  if (!Ptr) return 0;
  // An unknown index still gets a text, so the host's buffer does not keep its old content. The
  // return value is 0 even on success; the answer is in Ptr.
  CopyParameterText(FParameterProperties.ValidIndex(Index) ? FParameterProperties[Index].DisplayName() : "undefined",
                    Ptr);
  return 0;
}

intptr_t TVSTModuleWithPrograms::HostCallGetParamLabel(int32_t Index, intptr_t, void* Ptr, float) {
  if (!Ptr) return 0;
  if (!FParameterProperties.ValidIndex(Index)) {
    CopyParameterText("undefined", Ptr);
    return 0;
  }
  TCustomVstParameterProperty& Declaration = FParameterProperties[Index];
  std::string Label = Declaration.Units();
  // The handler receives the declared units and may replace them.
  if (Declaration.OnCustomParameterLabel) Declaration.OnCustomParameterLabel(this, Index, Label);
  CopyParameterText(Label, Ptr);
  return 0;
}

// The index must be valid, which the caller checks. An exception from a handler ends as the text
// "error" and does not travel on into the host.
std::string TVSTModuleWithPrograms::ParameterDisplay(int32_t Index) {
  try {
    std::string Text;
    if (IsChunkMode()) {
      // Without a handler there is no value to show, so the text says so, whereas Parameter()
      // would answer 0 in the same case.
      if (!OnGetChunkParameter) return "error";
      Text = FormatGeneralFloat(OnGetChunkParameter(this, Index), kChunkDisplayDigits, DecimalSeparator());
    } else {
      Text = FormatGeneralFloat(Parameter(Index), kDisplayDigits, DecimalSeparator());
    }
    TCustomVstParameterProperty& Declaration = FParameterProperties[Index];
    if (Declaration.OnCustomParameterDisplay) Declaration.OnCustomParameterDisplay(this, Index, Text);
    return Text;
  } catch (...) {
    return "error";
  }
}

intptr_t TVSTModuleWithPrograms::HostCallGetParamDisplay(int32_t Index, intptr_t, void* Ptr, float) {
  if (!Ptr) return 0;
  CopyParameterText(FParameterProperties.ValidIndex(Index) ? ParameterDisplay(Index) : "undefined", Ptr);
  return 0;
}

intptr_t TVSTModuleWithPrograms::HostCallCanBeAutomated(int32_t Index, intptr_t, void*, float) {
  // Unlike the other queries, an unknown index is answered with 1 here.
  if (!FParameterProperties.ValidIndex(Index)) return 1;
  return FParameterProperties[Index].CanBeAutomated() ? 1 : 0;
}

intptr_t TVSTModuleWithPrograms::HostCallString2Parameter(int32_t Index, intptr_t, void* Ptr, float) {
  if (!Ptr) return 0;
  // StringToParameter throws for an unknown index; the host gets that as a plain 0.
  try {
    return StringToParameter(Index, HostText(Ptr, kMaxTypedTextLength)) ? 1 : 0;
  } catch (const Exception&) {
    return 0;
  }
}

intptr_t TVSTModuleWithPrograms::HostCallGetParameterProperties(int32_t Index, intptr_t, void* Ptr, float) {
  // A refusal leaves the host's record untouched.
  if (!Ptr || !FParameterProperties.ValidIndex(Index) || !FParameterProperties[Index].ReportVST2Properties()) return 0;
  FParameterProperties[Index].GetVstProperties(*static_cast<TVstParameterPropertyRecord*>(Ptr));
  return 1;
}

// Index carries the request and Value the parameter. The base layer sees every request first, and
// its answer stands unless the extension is enabled and one of the two requests below matches.
intptr_t TVSTModuleWithPrograms::HostCallVendorSpecific(int32_t Index, intptr_t Value, void* Ptr, float Opt) {
  const intptr_t Answer = TVSTModuleWithMidi::HostCallVendorSpecific(Index, Value, Ptr, Opt);
  // The range is tested on the full intptr_t before narrowing; after the cast, a 64-bit value such
  // as 2^32 + 1 would pass as parameter 1.
  if ((CanDos() & CanDoBit(vcdCockosExtension)) == 0 || !Ptr || Value < 0 || Value >= numParams()) return Answer;
  const auto Parameter = static_cast<int32_t>(Value);
  if (Index == effGetParamDisplay) return VendorParameterDisplay(Parameter, Ptr, Opt);
  if (Index == kVendorParameterRange) {
    // Ptr receives two floats, lowest then highest, so it must have room for 8 bytes.
    const float Range[] = {0.0f, 1.0f};
    std::memcpy(Ptr, Range, sizeof(Range));
    return kVendorExtensionAnswer;
  }
  return Answer;
}

// The display of a normalised value the host asks about, with the unit label appended.
intptr_t TVSTModuleWithPrograms::VendorParameterDisplay(int32_t Index, void* Ptr, float Value) {
  TCustomVstParameterProperty& Declaration = FParameterProperties[Index];
  std::string Text = FormatGeneralFloat(Value, kVendorDisplayDigits, DecimalSeparator());
  if (Declaration.OnCustomParameterDisplay) Declaration.OnCustomParameterDisplay(this, Index, Text);
  std::string Label = Declaration.Units();
  if (Declaration.OnCustomParameterLabel) Declaration.OnCustomParameterLabel(this, Index, Label);
  // Number and label share one buffer, so "0.5" and "dB" arrive as "0.5dB". The TruncateStrings
  // cut is not applied on this path.
  CopyHostText(Text + Label, Ptr, kParameterTextBufferSize);
  return kVendorExtensionAnswer;
}

intptr_t TVSTModuleWithPrograms::HostCallEditOpen(int32_t Index, intptr_t Value, void* Ptr, float Opt) {
  // The base call has to come first, because SynchroniseEditor does nothing while EditorForm() is
  // null.
  const intptr_t Answer = TVSTModuleWithMidi::HostCallEditOpen(Index, Value, Ptr, Opt);
  SynchroniseEditor();
  return Answer;
}

// Replays the current values to the module's change callback so that a new editor shows them.
void TVSTModuleWithPrograms::SynchroniseEditor() {
  if ((GetFlags() & EffFlagBit(effFlagsHasEditor)) == 0 || !EditorForm() || !OnParameterChange || IsChunkMode())
    return;
  // The smaller count wins, so the loop stays within both the declarations and the number reported
  // to the host.
  const int32_t Count = std::min(FParameterProperties.Count(), FEffect.numParams);
  for (int32_t Index = 0; Index < Count; ++Index) {
    if (FPrograms.Count() > 0 && FCurProgram >= 0) {
      TCustomVstProgram& Program = FPrograms[FCurProgram];
      float Value = Program.Parameter(Index);
      // Just the module's handler runs, not the declaration's, and the host gets no automation
      // notice. The handler may adjust the value, which is why it is written back afterwards.
      OnParameterChange(this, Index, Value);
      Program.SetParameter(Index, Value);
    } else {
      TSharedFloat& Stored = FParameter[static_cast<std::size_t>(Index)];
      float Value = Stored.Load();
      OnParameterChange(this, Index, Value);
      Stored.Store(Value);
    }
  }
}

// Programs

void TVSTModuleWithPrograms::SetCurrentProgram(int32_t Value) {
  // Selecting the current program again is a no-op, without callbacks. The index has to be below
  // both the count reported to the host and the real one.
  if (FPrograms.Count() == 0 || Value < 0 || Value >= FEffect.numPrograms || Value >= FPrograms.Count() ||
      Value == FCurProgram)
    return;
  // CurrentProgram() still gives the old index in this callback and gives the new one in
  // OnAfterProgramChange, which runs before the new program's values are applied.
  if (OnBeforeProgramChange) OnBeforeProgramChange(this);
  // The first selection, from -1 to 0, runs the two callbacks but applies no values; a later
  // change, say from 0 to 2, also sends program 2's values through SetParameter.
  const bool HadProgram = FCurProgram >= 0;
  FCurProgram = Value;
  if (OnAfterProgramChange) OnAfterProgramChange(this);
  if (HadProgram) ApplyCurrentProgram();
}

void TVSTModuleWithPrograms::ApplyCurrentProgram() {
  const TCustomVstProgram& Program = FPrograms[FCurProgram];
  try {
    // Going through SetParameter makes the change callbacks run for each value. An index without a
    // declaration throws and ends the loop.
    for (int32_t Index = 0; Index < Program.ParameterCount(); ++Index) SetParameter(Index, Program.Parameter(Index));
  } catch (...) {
    // The values applied so far stay; the display still learns of the change.
  }
  EditorPostUpdate();
  HostUpdateDisplay();
}

std::string TVSTModuleWithPrograms::CurrentProgramName() const {
  return FCurProgram >= 0 && FPrograms.ValidIndex(FCurProgram) ? FPrograms[FCurProgram].DisplayName() : std::string();
}

void TVSTModuleWithPrograms::SetCurrentProgramName(const std::string& Value) {
  if (FCurProgram >= 0 && FPrograms.ValidIndex(FCurProgram)) {
    FPrograms[FCurProgram].SetDisplayName(Value);
    EditorPostUpdate();
  }
  // The host is told to refresh even when no program is selected and no name was changed.
  HostUpdateDisplay();
}

// Writes straight into the program: no change callbacks run and the editor is not updated, even if
// it is the current one. A longer list is refused before anything is written; a shorter one leaves
// the rest alone, so 3 values for 5 parameters change 0 to 2.
void TVSTModuleWithPrograms::SetProgramParameters(int32_t ProgramIndex, const std::vector<float>& Parameters) {
  if (Parameters.size() > static_cast<std::size_t>(numParams()))
    throw Exception(FormatText("Parameter mismatch (%d)", static_cast<int>(Parameters.size())));
  TCustomVstProgram& Program = FPrograms[ProgramIndex];
  for (std::size_t Index = 0; Index < Parameters.size(); ++Index)
    Program.SetParameter(static_cast<int32_t>(Index), Parameters[Index]);
}

intptr_t TVSTModuleWithPrograms::HostCallSetProgram(int32_t, intptr_t Value, void*, float) {
  // The range test precedes the cast, so a large 64-bit value is dropped instead of wrapping to
  // some other program.
  if (Value >= 0 && Value <= INT32_MAX) SetCurrentProgram(static_cast<int32_t>(Value));
  return 0;
}

// Gives -1 while no program has been selected.
intptr_t TVSTModuleWithPrograms::HostCallGetProgram(int32_t, intptr_t, void*, float) { return FCurProgram; }

intptr_t TVSTModuleWithPrograms::HostCallSetProgramName(int32_t, intptr_t, void* Ptr, float) {
  // Unlike SetCurrentProgramName, this path neither updates the editor nor asks the host to
  // refresh its display.
  if (Ptr && FPrograms.Count() > 0 && FCurProgram >= 0)
    FPrograms[FCurProgram].SetDisplayName(HostText(Ptr, kStoredProgramNameLimit + 1));
  return 0;
}

intptr_t TVSTModuleWithPrograms::CopyProgramName(const TCustomVstProgram& Program, void* Ptr) const {
  const std::string& Name = Program.DisplayName();
  // The extra 1 leaves room for the terminating zero after a name of full length.
  CopyHostText(TruncateStrings() ? std::string(Utf8Prefix(Name, kVstMaxProgNameLen)) : Name, Ptr,
               kStoredProgramNameLimit + 1);
  return 1;
}

intptr_t TVSTModuleWithPrograms::HostCallGetProgramName(int32_t, intptr_t, void* Ptr, float) {
  if (!Ptr) return 0;
  // With no program selected the host still gets an empty string, for which the size of 1 covers
  // just the terminating zero.
  if (FCurProgram >= 0 && FPrograms.ValidIndex(FCurProgram))
    CopyProgramName(FPrograms[FCurProgram], Ptr);
  else
    CopyHostText(std::string(), Ptr, 1);
  return 0;
}

intptr_t TVSTModuleWithPrograms::HostCallGetProgramNameIndexed(int32_t Index, intptr_t, void* Ptr, float) {
  if (!Ptr || !FPrograms.ValidIndex(Index)) return 0;
  return CopyProgramName(FPrograms[Index], Ptr);
}

intptr_t TVSTModuleWithPrograms::HostCallGetNumProgramCategories(int32_t, intptr_t, void*, float) {
  return numCategories();
}

intptr_t TVSTModuleWithPrograms::HostCallBeginSetProgram(int32_t, intptr_t, void*, float) {
  // The answer is 1 when a handler exists and 0 otherwise; HostCallEndSetProgram follows the same
  // rule.
  if (!OnBeginSetProgram) return 0;
  OnBeginSetProgram(this);
  return 1;
}

intptr_t TVSTModuleWithPrograms::HostCallEndSetProgram(int32_t, intptr_t, void*, float) {
  if (!OnEndSetProgram) return 0;
  OnEndSetProgram(this);
  return 1;
}

// Answers in the VST convention: 1 accepts the data, -1 rejects it, and 0 means the question was
// not handled, here for a null Ptr.
intptr_t TVSTModuleWithPrograms::CheckPatchChunkInfo(void* Ptr, const TOnBeginLoadBankEvent& Callback) {
  if (!Ptr) return 0;
  const auto& Info = *static_cast<const TVstPatchChunkInfo*>(Ptr);
  const bool Matches = std::memcmp(&Info.PluginUniqueID, &FEffect.UniqueID, sizeof(FEffect.UniqueID)) == 0;
  // The handler is told of a mismatch as well, but it cannot alter the answer, which is already
  // fixed.
  if (Callback) Callback(this, Info);
  return Matches ? 1 : -1;
}

intptr_t TVSTModuleWithPrograms::HostCallBeginLoadBank(int32_t, intptr_t, void* Ptr, float) {
  return CheckPatchChunkInfo(Ptr, OnBeginLoadBank);
}

intptr_t TVSTModuleWithPrograms::HostCallBeginLoadProgram(int32_t, intptr_t, void* Ptr, float) {
  return CheckPatchChunkInfo(Ptr, OnBeginLoadProgram);
}

// State chunks

intptr_t TVSTModuleWithPrograms::HostCallGetChunk(int32_t Index, intptr_t, void* Ptr, float) {
  // Index 0 asks for the whole bank, any other value for the current program. The host receives a
  // pointer into a stream the module owns, so it must not free it, and the next request may change
  // the content.
  if (FPrograms.Count() == 0 || FCurProgram < 0 || !Ptr) return 0;
  if (Index == 0) return StoreBankImage(Ptr);
  TCustomVstProgram& Program = FPrograms[FCurProgram];
  // Rewound but not cleared: without a store handler, the chunk the program already holds goes out
  // unchanged. The last handler argument is true for a single program and false for a bank.
  Program.Chunk().SetPosition(0);
  if (Program.OnStoreChunk) Program.OnStoreChunk(&Program, FCurProgram, true);
  *static_cast<void**>(Ptr) = Program.Chunk().Memory();
  return static_cast<intptr_t>(Program.Chunk().Size());
}

// One record per program: its chunk length (32 bits, little-endian), then its chunk.
intptr_t TVSTModuleWithPrograms::StoreBankImage(void* Ptr) {
  // Starts each image afresh. Two programs with chunks of 3 and 5 bytes give 4 + 3 + 4 + 5 = 16
  // bytes; an empty chunk still writes its length of 0, because loading expects one record per
  // program.
  FChunkData.Clear();
  for (int32_t Index = 0; Index < FPrograms.Count(); ++Index) {
    TCustomVstProgram& Program = FPrograms[Index];
    Program.Chunk().SetPosition(0);
    if (Program.OnStoreChunk) Program.OnStoreChunk(&Program, Index, false);
    AppendLittleEndian(FChunkData, static_cast<uint32_t>(Program.Chunk().Size()));
    FChunkData.Write(Program.Chunk().Memory(), Program.Chunk().Size());
  }
  *static_cast<void**>(Ptr) = FChunkData.Memory();
  return static_cast<intptr_t>(FChunkData.Size());
}

intptr_t TVSTModuleWithPrograms::HostCallSetChunk(int32_t Index, intptr_t Value, void* Ptr, float) {
  // A negative size must be refused before the cast below, which would make it enormous and defeat
  // the bounds checks.
  if (FPrograms.Count() == 0 || FCurProgram < 0 || !Ptr || Value < 0) return 0;
  const auto* Image = static_cast<const uint8_t*>(Ptr);
  const auto Size = static_cast<std::size_t>(Value);
  if (Index == 0) {
    // A refused bank answers 0 and leaves the editor alone; accepted data answers with its size.
    if (!LoadBankImage(Image, Size)) return 0;
  } else {
    TCustomVstProgram& Program = FPrograms[FCurProgram];
    LoadStream(Program.Chunk(), Image, Size);
    if (Program.OnLoadChunk) Program.OnLoadChunk(&Program, FCurProgram, true);
  }
  EditorPostUpdate();
  return Value;
}

// The image is checked whole before anything is loaded: a short image, or a
// record whose length runs past the size the host gave, loads nothing.
bool TVSTModuleWithPrograms::LoadBankImage(const uint8_t* Image, std::size_t Size) {
  std::vector<std::size_t> Offsets;
  std::size_t Offset = 0;
  for (int32_t Index = 0; Index < FPrograms.Count(); ++Index) {
    // Offset does not exceed Size at any point, so the subtraction cannot wrap. An image with
    // fewer records than there are programs fails here.
    if (Size - Offset < kChunkLengthSize) return false;
    const int32_t Length = ReadLittleEndian(Image + Offset);
    // Comparing with the bytes left avoids a sum that could overflow. For a 16-byte image with
    // chunks of 3 and 5: 3 fits in 16 - 0 - 4 = 12, Offset becomes 7, and 5 fits exactly in 16 - 7
    // - 4 = 5.
    if (Length < 0 || static_cast<std::size_t>(Length) > Size - Offset - kChunkLengthSize) return false;
    Offsets.push_back(Offset);
    Offset += kChunkLengthSize + static_cast<std::size_t>(Length);
  }
  // The second pass starts once every record has been checked. Bytes after the last record are
  // ignored.
  for (int32_t Index = 0; Index < FPrograms.Count(); ++Index) {
    TCustomVstProgram& Program = FPrograms[Index];
    const std::size_t Start = Offsets[static_cast<std::size_t>(Index)];
    LoadStream(Program.Chunk(), Image + Start + kChunkLengthSize,
               static_cast<std::size_t>(ReadLittleEndian(Image + Start)));
    if (Program.OnLoadChunk) Program.OnLoadChunk(&Program, Index, false);
  }
  // The current program's handler is called once more at the end: with three programs and program
  // 0 current, the order is 0, 1, 2, 0.
  TCustomVstProgram& Current = FPrograms[FCurProgram];
  if (Current.OnLoadChunk) Current.OnLoadChunk(&Current, FCurProgram, false);
  return true;
}
