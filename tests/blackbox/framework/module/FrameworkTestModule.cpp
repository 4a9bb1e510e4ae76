// SPDX-License-Identifier: GPL-3.0-or-later
// A plug-in that uses the framework's facilities the phase effect leaves
// unused: chunk mode, program chunks, the block adapter, the queue mode, MIDI
// out, shell entries and offline tasks. It reports its callbacks to the host.
#include <algorithm>
#include <cstring>

#include "tests/blackbox/framework/module/FrameworkProtocol.h"
#include "vst/Qor_VSTEntry.h"
#include "vst/Qor_VSTModule.h"

namespace {

namespace Protocol = FrameworkTest;

// Provides a plug-in whose behaviour the tests steer by command and observe through reports. Three
// declarations near the end give three variants of one module class, each naming the methods it
// wants called. The factory asks the host which variant to build before any instance exists.
// Afterwards Command changes settings that the audio, MIDI and chunk callbacks read later, and the
// reporting callbacks pass what they saw through Report to the host.
constexpr int32_t kNoteChannel = 1;
constexpr int32_t kNoteNumber = 60;
constexpr int32_t kNoteVelocity = 100;
constexpr float kQueueGain = 3.0f;
constexpr uint8_t kChunkByteBase = 0xA0;

// Multiplies every sample by three, in place.
class TTriplingComponent : public TQorProcessingComponent {
 public:
  // Both sample types get a handler, so the queue mode can serve the double precision entry as
  // well as the single precision ones.
  TTriplingComponent() {
    FProcessQueueSAA = TProcessQueueEvent<float>(this, &TTriplingComponent::Triple<float>);
    FProcessQueueDAA = TProcessQueueEvent<double>(this, &TTriplingComponent::Triple<double>);
  }

 private:
  // Data is both input and output: a sample of 0.5 is overwritten with 1.5.
  template <typename Sample>
  void Triple(Sample** Data, int32_t SampleFrames) {
    for (int32_t Channel = 0; Channel < Channels(); ++Channel)
      for (int32_t Frame = 0; Frame < SampleFrames; ++Frame) Data[Channel][Frame] *= static_cast<Sample>(kQueueGain);
  }
};

// Holds the callbacks for all variants. Which of them run depends on the declaration of the
// variant, except for the process callbacks, which Command assigns while the module is running.
class TFrameworkTestModule : public TVSTModule {
 public:
  // Declarations refer to methods by these names, so each string must match the one in a
  // TMethodName exactly. The name need not be that of the method: "ParameterSizeFailed" leads to
  // ParameterSizeFailedReport.
  TFrameworkTestModule() {
    PublishMethod("Command", TOnVendorSpecificEvent(this, &TFrameworkTestModule::Command));
    PublishMethod("ParameterChange", TParameterChangeEvent(this, &TFrameworkTestModule::ParameterChange));
    PublishMethod("ModuleParameterChange", TParameterChangeEvent(this, &TFrameworkTestModule::ModuleParameterChange));
    PublishMethod("ModeDisplay", TCustomParameterDisplayEvent(this, &TFrameworkTestModule::ModeDisplay));
    PublishMethod("ParameterSizeFailed", TNotifyEvent(this, &TFrameworkTestModule::ParameterSizeFailedReport));
    PublishMethod("BeforeProgramChange", TNotifyEvent(this, &TFrameworkTestModule::BeforeProgramChange));
    PublishMethod("AfterProgramChange", TNotifyEvent(this, &TFrameworkTestModule::AfterProgramChange));
    PublishMethod("BeginLoadBank", TOnBeginLoadBankEvent(this, &TFrameworkTestModule::BeginLoadBankReport));
    PublishMethod("StoreChunk", TChunkEvent(this, &TFrameworkTestModule::StoreChunk));
    PublishMethod("LoadChunk", TChunkEvent(this, &TFrameworkTestModule::LoadChunk));
    PublishMethod("GetChunkParameter", TGetChunkParameterEvent(this, &TFrameworkTestModule::GetChunkParameter));
    PublishMethod("Instanciate", TUIDInstantiateEvent(this, &TFrameworkTestModule::Instanciate));
    PublishMethod("OfflinePrepare", TOfflinePrepareEvent(this, &TFrameworkTestModule::OfflinePrepareTasks));
    PublishMethod("OfflineRun", TOfflineRunEvent(this, &TFrameworkTestModule::OfflineRunTasks));
  }

  void DeclarationClasses(std::vector<std::string>& names) const override {
    // The base class adds its names first, so the list runs from the base to the derived class.
    // TVariantModule continues it in the same way.
    TVSTModule::DeclarationClasses(names);
    names.emplace_back("TFrameworkTestModule");
  }

 private:
  // Packs kind and index into one number, so index must lie between 0 and 999. Kind 6 with index 1
  // becomes 6001, whereas index 1000 would read as kind 7 with index 0.
  void Report(Protocol::Kind kind, int32_t index = 0, float number = 0.0f) {
    HostVendorSpecific(Protocol::kEvent, kind * Protocol::kKindScale + index, nullptr, number);
  }

  // Value selects the command and Opt carries its number. The answer is 1 for a known command and
  // 0 for an unknown one or for a request with another Index, which is left untouched.
  intptr_t Command(TObject*, int32_t Index, intptr_t Value, void*, float Opt) {
    if (Index != Protocol::kCommand) return 0;
    // The conversion drops any fraction, so a command that needs the exact number must use Opt
    // itself. SetChunkParameter does, since 1/3 would otherwise arrive as 0.
    const auto Number = static_cast<int32_t>(Opt);
    switch (Value) {
      case Protocol::SetProcessingMode: SetProcessingMode(static_cast<TProcessingMode>(Number)); break;
      case Protocol::SetBlockModeSize: SetBlockModeSize(Number); break;
      case Protocol::SetBlockModeOverlap: SetBlockModeOverlap(Number); break;
      case Protocol::AssignCallbacks:
        // All three callbacks are set on each command, and a clear bit assigns an empty event.
        // Bits 1 and 2 both lead to the float version of Shift, so the tests can tell the entries
        // apart only by what the framework does around the callback.
        SetOnProcess(Number & Protocol::OnProcessBit ? TProcessAudioEvent(this, &TFrameworkTestModule::Shift<float>)
                                           : TProcessAudioEvent());
        SetOnProcess32Replacing(Number & Protocol::OnProcess32ReplacingBit
                                    ? TProcessAudioEvent(this, &TFrameworkTestModule::Shift<float>)
                                    : TProcessAudioEvent());
        SetOnProcess64Replacing(Number & Protocol::OnProcess64ReplacingBit
                                    ? TProcessDoubleEvent(this, &TFrameworkTestModule::Shift<double>)
                                    : TProcessDoubleEvent());
        break;
      case Protocol::QueueNotes: FNotesPerCallback = Number; break;
      case Protocol::QueuePitchBend:
        FPitchBend = Number;
        // A flag of its own is needed because 0 is a valid bend. No command clears it, so from
        // here on each callback queues a bend.
        FQueuePitchBend = true;
        break;
      case Protocol::UseQueueComponent:
        // The component is a member of the module, so the pointer handed over here stays valid as
        // long as the module exists.
        RegisterDSPItem(&FTripling);
        SetDspDirectProcessItem(&FTripling);
        break;
      case Protocol::SetInitialDelay: TVSTModule::SetInitialDelay(Number); break;
      case Protocol::SetTruncateStrings: TVSTModule::SetTruncateStrings(Number != 0); break;
      case Protocol::SetChunkParameter: FChunkParameter = Opt; break;
      case Protocol::ApplyChunk: FChunkLength = Number; break;
      default: return 0;
    }
    return 1;
  }

  // The author's callback: the block's input moved later by the block overlap,
  // so that the result shows whether each block began with the previous one's end.
  template <typename Sample>
  void Shift(Sample** Inputs, Sample** Outputs, int32_t SampleFrames) {
    // Outside the block mode there is no overlap, and the loop below becomes a plain copy.
    const int32_t Overlap = ProcessingMode() == pmBlockSave ? BlockModeOverlap() : 0;
    // With four frames and an overlap of 2 the output is 0, 0, in[0], in[1]. Frames run from last
    // to first so that the result also holds when input and output are the same buffer: going
    // forward would overwrite in[0] before frame 2 reads it.
    for (int32_t Channel = 0; Channel < std::min(numInputs(), numOutputs()); ++Channel)
      for (int32_t Frame = SampleFrames; Frame-- > 0;)
        Outputs[Channel][Frame] = Frame >= Overlap ? Inputs[Channel][Frame - Overlap] : Sample(0);
    // The notes are queued again in each callback until another command changes the count. They
    // differ in their last argument, which counts up from 0.
    for (int32_t Note = 0; Note < FNotesPerCallback; ++Note) MidiNoteOn(kNoteChannel, kNoteNumber, kNoteVelocity, Note);
    if (FQueuePitchBend) MidiPitchBend(0, FPitchBend);
    // Reports the length that reached the callback, which in block mode is the adapter's block and
    // not the host's.
    Report(Protocol::ProcessCallback, 0, static_cast<float>(SampleFrames));
  }

  // In chunk mode the module keeps the value itself, and GetChunkParameter later hands it back. In
  // the other variants the report is all that happens.
  void ParameterChange(TObject*, int32_t Index, float& Value) {
    Report(Protocol::ParameterChanged, Index, Value);
    if (IsChunkMode()) FChunkParameter = Value;
  }
  void ModuleParameterChange(TObject*, int32_t Index, float& Value) { Report(Protocol::ModuleParameterChanged, Index, Value); }
  // Reads the stored parameter, so a value passed along with a display request has no influence.
  // Exactly 0.5 still gives "Narrow".
  void ModeDisplay(TObject*, int32_t Index, std::string& Text) { Text = Parameter(Index) > 0.5f ? "Wide" : "Narrow"; }
  void ParameterSizeFailedReport(TObject*) { Report(Protocol::ParameterSizeFailed); }
  // The program is read while the callback runs, so this report and the next one show the
  // selection before and after the change.
  void BeforeProgramChange(TObject*) { Report(Protocol::BeforeProgramChange, 0, static_cast<float>(CurrentProgram())); }
  void AfterProgramChange(TObject*) { Report(Protocol::AfterProgramChange, 0, static_cast<float>(CurrentProgram())); }
  void BeginLoadBankReport(TObject*, const TVstPatchChunkInfo&) { Report(Protocol::BeginLoadBank); }
  // The index can be ignored because the chunk variant declares a single parameter.
  float GetChunkParameter(TObject*, int32_t) { return FChunkParameter; }

  // Program 0 stores FChunkLength bytes A0, A1, ...; the others store nothing.
  void StoreChunk(TObject* Sender, int32_t Index, bool isPreset) {
    // The cast relies on this callback being bound to program items, as Program does; there the
    // sender is the program whose chunk is wanted.
    TMemoryStream& Chunk = static_cast<TCustomVstProgram*>(Sender)->Chunk();
    // Empties the stream first, so that bytes from an earlier, longer store do not remain behind
    // the new ones.
    Chunk.Clear();
    // The test for program 0 sits in the loop condition, so for other programs the body does not
    // run and the chunk stays empty.
    for (int32_t Byte = 0; Index == 0 && Byte < FChunkLength; ++Byte) {
      // The cast keeps the low eight bits, so byte 95 is 0xFF and byte 96 starts again at 0x00.
      const auto Value = static_cast<uint8_t>(kChunkByteBase + Byte);
      Chunk.Write(&Value, 1);
    }
    // Writing leaves the position at the end, so it is set back for whoever reads the chunk next.
    Chunk.SetPosition(0);
    Report(Protocol::StoreChunk, Index, isPreset ? 1.0f : 0.0f);
  }

  void LoadChunk(TObject* Sender, int32_t Index, bool isPreset) {
    // The size is taken from the program's chunk, which must already hold the new bytes when this
    // callback runs. For the bank in the tests that is 3 for program 0 and 0 for program 1.
    const auto Size = static_cast<float>(static_cast<TCustomVstProgram*>(Sender)->Chunk().Size());
    Report(isPreset ? Protocol::LoadPresetChunk : Protocol::LoadChunk, Index, Size);
  }

  void Instanciate(TObject*, TShellUniqueID) { Report(Protocol::Instanciated); }

  void OfflinePrepareTasks(TObject*, std::span<TVstOfflineTask* const> Tasks) {
    for (TVstOfflineTask* Task : Tasks) {
      Task->SetProgressText("prepared");
      Task->SetMaxFramesToWrite(-5);
    }
    Report(Protocol::OfflinePrepared, 0, static_cast<float>(Tasks.size()));
  }
  void OfflineRunTasks(TObject*, std::span<TVstOfflineTask* const> Tasks) {
    Report(Protocol::OfflineRan, 0, static_cast<float>(Tasks.size()));
  }

  // Idle until UseQueueComponent registers it.
  TTriplingComponent FTripling;
  int32_t FNotesPerCallback = 0;
  bool FQueuePitchBend = false;
  int32_t FPitchBend = 0;
  // Written by ParameterChange in chunk mode and by SetChunkParameter, and read by
  // GetChunkParameter.
  float FChunkParameter = 0.0f;
  // The default of 3 gives A0 A1 A2, the chunk the tests expect. ApplyChunk changes it for the
  // next store.
  int32_t FChunkLength = 3;
};

// Each variant is its own class so that it has its own declaration.
template <Protocol::Variant Kind>
class TVariantModule : public TFrameworkTestModule {
 public:
  void DeclarationClasses(std::vector<std::string>& names) const override {
    TFrameworkTestModule::DeclarationClasses(names);
    names.emplace_back(kClassNames[Kind]);
  }
  // Indexed by the Variant value, so the order must follow the enum: Programs 0, Chunks 1, Shell
  // 2. Each name must also equal the class name in the declaration of that variant.
  static constexpr const char* kClassNames[] = {"TProgramsTestModule", "TChunksTestModule", "TShellTestModule"};
};

// Must be defined above the registrars: globals in one source file are initialised in order, and
// Declaration copies this list while they are being built.
const std::vector<TDeclaredProperty> kCommon = {
    {"VendorName", std::string("Qor Audio Project")},
    {"OnVendorSpecific", TMethodName{"Command"}},
};

// Starts with the common properties and appends the variant's own, so each variant can receive
// commands without declaring that itself.
TDeclaration Declaration(const char* className, std::vector<TDeclaredProperty> own) {
  TDeclaration declaration{.ClassName = className, .RootName = className, .Properties = kCommon};
  declaration.Properties.insert(declaration.Properties.end(), own.begin(), own.end());
  return declaration;
}

// With chunks set, the program gets its own store and load callbacks, which then receive it as
// their sender.
TDeclaredItem Program(const char* name, bool chunks) {
  TDeclaredItem item{{{"DisplayName", std::string(name)}}};
  if (chunks) {
    item.Properties.push_back({"OnStoreChunk", TMethodName{"StoreChunk"}});
    item.Properties.push_back({"OnLoadChunk", TMethodName{"LoadChunk"}});
  }
  return item;
}

// Both parameters name ParameterChange and the module names ModuleParameterChange, so one change
// gives two reports. "Level" sets Max to 10 to make the module's value differ from the host's, and
// "Mode Select" has a display callback and no automation. None of the parameters names a parser
// for typed text.
const TDeclarationRegistrar kProgramsDeclaration(Declaration(
    "TProgramsTestModule",
    {
        {"EffectName", std::string("Framework Programs")},
        {"UniqueID", std::string("QFwP")},
        {"CanDos", TIdentifierSet{{"vcdPlugAsChannelInsert", "vcd2in2out", "vcdCockosExtension"}}},
        {"ParameterProperties",
         TDeclaredCollection{{
             TDeclaredItem{{
                 {"DisplayName", std::string("Level")},
                 {"Max", 10.0},
                 {"Units", std::string("dB")},
                 {"OnParameterChange", TMethodName{"ParameterChange"}},
             }},
             TDeclaredItem{{
                 {"DisplayName", std::string("Mode Select")},
                 {"CanBeAutomated", false},
                 {"OnParameterChange", TMethodName{"ParameterChange"}},
                 {"OnCustomParameterDisplay", TMethodName{"ModeDisplay"}},
             }},
         }}},
        {"Programs", TDeclaredCollection{{Program("One", false), Program("Two", false), Program("Three", false)}}},
        {"OnParameterChange", TMethodName{"ModuleParameterChange"}},
        {"OnParameterSizeFailed", TMethodName{"ParameterSizeFailed"}},
        {"OnBeforeProgramChange", TMethodName{"BeforeProgramChange"}},
        {"OnAfterProgramChange", TMethodName{"AfterProgramChange"}},
        {"OnBeginLoadBank", TMethodName{"BeginLoadBank"}},
        {"OnOfflinePrepare", TMethodName{"OfflinePrepare"}},
        {"OnOfflineRun", TMethodName{"OfflineRun"}},
    }));

// The program chunks flag is what sets this variant apart: parameter values come from
// GetChunkParameter, and both programs bring store and load callbacks.
const TDeclarationRegistrar kChunksDeclaration(Declaration(
    "TChunksTestModule",
    {
        {"EffectName", std::string("Framework Chunks")},
        {"UniqueID", std::string("QFwC")},
        {"Flags", TIdentifierSet{{"effFlagsCanReplacing", "effFlagsProgramChunks"}}},
        {"ParameterProperties",
         TDeclaredCollection{{TDeclaredItem{{
             {"DisplayName", std::string("Gain")},
             {"OnParameterChange", TMethodName{"ParameterChange"}},
         }}}}},
        {"Programs", TDeclaredCollection{{Program("First", true), Program("Second", true)}}},
        {"OnGetChunkParameter", TMethodName{"GetChunkParameter"}},
    }));

// The IDs of the two entries are the strings that the shell tests turn into numbers. Their
// categories differ from the shell's own, so a selected entry can be told from the shell. Only the
// first entry states channel counts.
const TDeclarationRegistrar kShellDeclaration(Declaration(
    "TShellTestModule",
    {
        {"EffectName", std::string("Framework Shell")},
        {"UniqueID", std::string("QFwS")},
        {"PlugCategory", TIdentifier{"vpcShell"}},
        {"ShellPlugins",
         TDeclaredCollection{{
             TDeclaredItem{{
                 {"DisplayName", std::string("Shell One")},
                 {"UniqueID", std::string("Sh1a")},
                 {"NumInputs", int64_t{1}},
                 {"NumOutputs", int64_t{1}},
                 {"PlugCategory", TIdentifier{"vpcEffect"}},
                 {"OnInstanciate", TMethodName{"Instanciate"}},
             }},
             TDeclaredItem{{
                 {"DisplayName", std::string("Shell Two")},
                 {"UniqueID", std::string("Sh2b")},
                 {"PlugCategory", TIdentifier{"vpcSynth"}},
                 {"OnInstanciate", TMethodName{"Instanciate"}},
             }},
         }}},
    }));

PVSTEffect CreateFrameworkTest(TAudioMasterCallbackFunc audioMaster) {
  // No effect exists yet, so the question goes out with a null effect pointer. Without a callback
  // there is nobody to ask, and 0 stands for Programs.
  const intptr_t variant = audioMaster ? audioMaster(nullptr, amVendorSpecific, Protocol::kQuestion, 0, nullptr, 0.0f) : 0;
  // A host that does not know the question and answers 0, or gives a number outside the enum, gets
  // the Programs variant through the default.
  switch (variant) {
    case Protocol::Chunks: return CreateModuleEffect<TVariantModule<Protocol::Chunks>>(audioMaster);
    case Protocol::Shell: return CreateModuleEffect<TVariantModule<Protocol::Shell>>(audioMaster);
    default: return CreateModuleEffect<TVariantModule<Protocol::Programs>>(audioMaster);
  }
}

}  // namespace

QOR_VST_PLUGIN_ENTRY(CreateFrameworkTest);
