// SPDX-License-Identifier: GPL-3.0-or-later
// The declared effect properties (names, version, flags, category, channel
// counts, delay, capabilities, sample rate, block size), most request
// handlers, the cached host names and the module-level callbacks.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/Qor_Form.h"
#include "vst/Qor_VSTBasicModule.h"

// One template keeps both precisions in the same shape. Inputs and Outputs are arrays of channel
// pointers, so frame i of channel c is Inputs[c][i], with i from 0 to SampleFrames - 1.
template <typename Sample>
using TProcessEvent = TDelegate<void(Sample** Inputs, Sample** Outputs, int32_t SampleFrames)>;
using TProcessAudioEvent = TProcessEvent<float>;
using TProcessDoubleEvent = TProcessEvent<double>;

using TOnDispatcherEvent = TDelegate<void(TObject* Sender, TDispatcherOpcode OpCode)>;
using TGetVUEvent = TDelegate<void(float& VU)>;
using TSampleRateChangeEvent = TDelegate<void(TObject* Sender, float SampleRate)>;
using TBlockSizeChangeEvent = TDelegate<void(TObject* Sender, int32_t BlockSize)>;
using TInOutConnectedEvent = TDelegate<void(TObject* Sender, int32_t Index, bool State)>;
using TOnGetChannelPropertiesEvent =
    TDelegate<bool(TObject* Sender, int32_t Index, TVstPinProperties& VstPinProperties)>;
using TOfflineNotifyEvent = TDelegate<void(TObject* Sender, void* AudioFile, int32_t numAudioFiles, bool start)>;
using TProcessVarIOEvent = TDelegate<void(TObject* Sender, void* varIo)>;
using TSpeakerArrangementEvent =
    TDelegate<void(TObject* Sender, TVstSpeakerArrangement* Input, TVstSpeakerArrangement* Output)>;
using TSoftBypassEvent = TDelegate<void(TObject* Sender, bool isBypass)>;
using TOnVendorSpecificEvent =
    TDelegate<intptr_t(TObject* Sender, int32_t Index, intptr_t Value, void* Ptr, float Float)>;
using TOnCanDoEvent = TDelegate<int32_t(TObject* Sender, const char* CanDoText)>;
using TSetKnobModeEvent = TDelegate<void(TObject* Sender, intptr_t val)>;
using TOnSetPanLawEvent = TDelegate<void(TObject* Sender, TVstPanLawType LawType, float Value)>;

// The rectangle answered to the host's editor size request.
struct ERect {
  // The order top, left, bottom, right is fixed by the VST interface. An editor 400 wide and 300
  // high at the origin is {0, 0, 300, 400}, so Width belongs in Right and Height in Bottom.
  int16_t Top = 0;
  int16_t Left = 0;
  int16_t Bottom = 0;
  int16_t Right = 0;
};
// The host reads this struct as raw memory through a pointer. Four 16-bit fields give 8 bytes;
// widening or adding one would shift what the host reads, so it must fail to compile.
static_assert(sizeof(ERect) == 8);

// A key the host forwards: a character, or a VST virtual key, with the VST modifier bits.
struct TVstKeyCode {
  // The fields are narrower than the request that brings them: ForwardKey takes the virtual key as
  // an intptr_t and the modifiers as a float, which have to be reduced to one byte each.
  int32_t Character = 0;
  uint8_t Virt = 0;
  uint8_t Modifier = 0;
};

// An editor form class: makes a form of that class owned by Owner.
using TEditorFormClass = TFormPtr (*)(TObject* Owner);
template <typename TFormType>
TFormPtr CreateEditorForm(TObject* Owner) {
  return MakeForm<TFormType>(Owner);
}
// Shows an editor form inside the host's window and paints it once. A failing
// step ends the steps; what the form shows by then is the editor.
void ShowEditorForm(TForm& Form, std::uintptr_t ParentWindow);

using TGetEditorEvent = TDelegate<void(TObject* Sender, TFormPtr& GUI, std::uintptr_t ParentWindow)>;
using TOnEditClose = TDelegate<void(TObject* Sender, bool& DestroyForm)>;
using TOnEditGetSize = TDelegate<void(TObject* Sender, int16_t& Width, int16_t& Height)>;
using TVSTKeyEvent = TDelegate<void(TObject* Sender, TVstKeyCode& keyCode)>;
// Key is the platform key code the forwarded key translated to.
using TOnCheckKey = TDelegate<bool(TObject* Sender, uint16_t Key)>;

class TCustomVSTModule : public TBasicVSTModule {
 public:
  TCustomVSTModule();
  ~TCustomVSTModule() override;

  void BeforeDestruction() override;
  void SetAudioMaster(TAudioMasterCallbackFunc audioMaster) override;
  intptr_t Dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;
  void SetDeclaredProperty(const TDeclaredProperty& property) override;
  double UpdateSampleRate() override;
  int32_t UpdateBlockSize() override;

  // The host's names, asked once and cached; "Unknown" (asked again next time) when it answers nothing.
  const std::string& HostProduct();
  const std::string& HostVendor();

  // Declared properties.
  const std::string& EffectName() const { return FEffectName; }
  void SetEffectName(const std::string& value);
  const std::string& ProductName() const { return FProductName; }
  void SetProductName(const std::string& value);
  const std::string& VendorName() const { return FVendorName; }
  void SetVendorName(const std::string& value);
  const std::string& VersionText() const { return FVersionText; }
  // Changes the text alone. The three version numbers are separate fields, so text "2.1" can stand
  // beside a major version of 1 unless the caller sets both.
  void SetVersionText(const std::string& value) { FVersionText = value; }
  bool TruncateStrings() const { return FTruncateStrings; }
  void SetTruncateStrings(bool value) { FTruncateStrings = value; }
  int32_t VersionMajor() const { return FVersionMajor; }
  void SetVersionMajor(int32_t value);
  int32_t VersionMinor() const { return FVersionMinor; }
  void SetVersionMinor(int32_t value);
  int32_t VersionRelease() const { return FVersionRelease; }
  void SetVersionRelease(int32_t value);
  // Goes through the virtual GetFlags, so a derived class that overrides it also changes what this
  // getter gives. UniqueID works the same way through GetUniqueID.
  TEffFlags Flags() const { return GetFlags(); }
  void SetFlags(TEffFlags value);
  TVstPluginCategory PlugCategory() const { return FPlugCategory; }
  void SetPlugCategory(TVstPluginCategory value) { FPlugCategory = value; }
  std::string UniqueID() const { return GetUniqueID(); }
  // Read straight from the record shared with the host; there is no second copy here that could
  // drift from it.
  int32_t numInputs() const { return FEffect.numInputs; }
  void SetNumInputs(int32_t value);
  int32_t numOutputs() const { return FEffect.numOutputs; }
  void SetNumOutputs(int32_t value);
  int32_t InitialDelay() const { return FInitialDelay; }
  void SetInitialDelay(int32_t value);
  int32_t RealQualities() const { return FEffect.RealQualities; }
  // Writes directly into the host-visible record, with no range check and no notice to the host.
  // The setters for OffQualities and IORatio do the same.
  void SetRealQualities(int32_t value) { FEffect.RealQualities = value; }
  int32_t OffQualities() const { return FEffect.OffQualities; }
  void SetOffQualities(int32_t value) { FEffect.OffQualities = value; }
  float IORatio() const { return FEffect.IORatio; }
  void SetIORatio(float value) { FEffect.IORatio = value; }
  int32_t TailSize() const { return FTailSize; }
  void SetTailSize(int32_t value) { FTailSize = value; }
  TVstCanDos CanDos() const { return FCanDos; }
  // Replaces the whole bit set. To add one capability and keep the others, combine it first:
  // SetCanDos(CanDos() | CanDoBit(x)).
  void SetCanDos(TVstCanDos value) { FCanDos = value; }
  float SampleRate() const { return FSampleRate; }
  void SetSampleRate(float value);
  int32_t BlockSize() const { return FBlockSize; }
  void SetBlockSize(int32_t value);
  int32_t numCategories() const { return FNumCategories; }
  void SetNumCategories(int32_t value) { FNumCategories = value; }
  bool KeysRequired() const { return FKeysRequired; }
  void SetKeysRequired(bool value) { FKeysRequired = value; }
  TProcessPrecision ProcessPrecisition() const { return FProcessPrecisition; }
  // Only records the choice; it does not check that a callback for that precision has been set.
  void SetProcessPrecisition(TProcessPrecision value) { FProcessPrecisition = value; }
  TEditorFormClass EditorFormClass() const { return FEditorFormClass; }
  // Stores the maker function only. A form that is already open is left as it is.
  void SetEditorFormClass(TEditorFormClass value) { FEditorFormClass = value; }
  // The open editor, or null.
  TForm* EditorForm() const { return FEditorForm.get(); }
  // Fixed text: the SetAbout of this layer discards its argument, so calling it does not alter
  // this.
  static const char* About() { return "Rotaphon plug-in framework: a native VST 2.4 module, GPL-3.0-or-later"; }

  // The audio callbacks the host entries call (resolved by the processing layer).
  const TProcessAudioEvent& OnProcessEx() const { return FOnProcessEx; }
  // The three audio callbacks sit behind setters, unlike the public delegates further down, so a
  // change of callback passes through code of this class rather than a bare assignment.
  void SetOnProcessEx(const TProcessAudioEvent& value);
  const TProcessAudioEvent& OnProcess32ReplacingEx() const { return FOnProcess32ReplacingEx; }
  void SetOnProcess32ReplacingEx(const TProcessAudioEvent& value);
  const TProcessDoubleEvent& OnProcess64ReplacingEx() const { return FOnProcess64ReplacingEx; }
  void SetOnProcess64ReplacingEx(const TProcessDoubleEvent& value);

  // In VST 2 this older entry adds its result to what the output buffers already hold, whereas the
  // two replacing entries overwrite them. A callback written for one kind gives wrong sound in the
  // other.
  void HostCallProcess(float** inputs, float** outputs, int32_t sampleFrames) override;
  void HostCallProcess32Replacing(float** inputs, float** outputs, int32_t sampleFrames) override;
  void HostCallProcess64Replacing(double** inputs, double** outputs, int32_t sampleFrames) override;
  // No parameters at this layer: reads give 0, writes are ignored.
  float HostCallGetParameter(int32_t index) override;
  void HostCallSetParameter(int32_t index, float value) override;

  // The handlers from here on share the dispatcher's argument list, but each request gives Index,
  // Value, Ptr and Opt its own meaning and leaves some unused.
  intptr_t HostCallOpen(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallClose(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallGetVu(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  // The rate arrives in Opt, as a float; Value carries nothing for this request.
  intptr_t HostCallSetSampleRate(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  // The size arrives in Value, not in Opt as the sample rate does.
  intptr_t HostCallSetBlockSize(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  // Value is the new state: 0 means the host switches processing off, nonzero that it switches it
  // on.
  intptr_t HostCallMainsChanged(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallEditGetRect(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  // Ptr is the host's window handle, which the new editor has to be placed in.
  intptr_t HostCallEditOpen(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallEditClose(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallEditIdle(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallEditTop(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallEditSleep(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  // The character comes in Index, the virtual key in Value and the modifier bits in Opt, the order
  // in which ForwardKey takes them.
  intptr_t HostCallEditKeyDown(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallEditKeyUp(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  // Ptr is a list of events meant for the audio block that follows, with offsets counted in frames
  // from that block's start.
  intptr_t HostCallProcessEvents(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallConnectInput(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallConnectOutput(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallGetInputProperties(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallGetOutputProperties(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallGetPlugCategory(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallOfflineNotify(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallOfflinePrepare(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallOfflineRun(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallProcessVarIo(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  // Both arguments are pointers: the input arrangement travels in Value as an integer and the
  // output arrangement in Ptr.
  intptr_t HostCallSetSpeakerArrangement(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  // Combines two requests in one: the block size is in Value and the sample rate in Opt.
  intptr_t HostCallSetBlockSizeAndSampleRate(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallSetBypass(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  // Ptr is the host's buffer and no size comes with it. The limit for each kind of name must be
  // known from the VST interface and given to CopyHostText.
  intptr_t HostCallGetEffectName(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallGetVendorString(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallGetProductString(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallGetVendorVersion(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallVendorSpecific(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  // Ptr is the capability's name as text. By VST convention 1 means yes, -1 means no and 0 means
  // don't know, which is why OnCanDo returns an integer and not a bool.
  intptr_t HostCallCanDo(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallGetTailSize(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallKeysRequired(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallGetVstVersion(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallSetEditKnobMode(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallGetSpeakerArrangement(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallStartProcess(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallStopProcess(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallSetTotalSampleToProcess(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  // Value carries the law's type and Opt its level, matching the last two arguments of
  // OnSetPanLaw.
  intptr_t HostCallSetPanLaw(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallSetProcessPrecision(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;

  // Virtual operations of this layer.
  virtual void SetAbout(const std::string&) {}
  virtual TEffFlags GetFlags() const;
  virtual std::string GetUniqueID() const;
  virtual bool OfflinePrepare(void* tasks, intptr_t count);
  virtual bool OfflineRun(void* tasks, intptr_t count);
  virtual void SetUniqueID(const std::string& value);
  virtual void SampleRateChanged();
  virtual void BlockSizeChanged();
  virtual void NumInputsChanged();
  virtual void NumOutputsChanged();
  // Empty at this layer, like the three processing hooks that follow, so an override loses nothing
  // by not calling it. The hooks declared without an inline body have work of their own, which an
  // override drops unless it calls them.
  virtual void FlagsChanged() {}
  virtual void Process64ReplacingChanged() {}
  virtual void ProcessChanged() {}
  virtual void Process32ReplacingChanged() {}
  virtual void InitialDelayChanged();
  virtual bool GetSpeakerArrangement(intptr_t input, void* output);
  // Speaker-arrangement utilities for module authors.
  virtual bool AllocateArrangement(TVstSpeakerArrangement*& arrangement, int32_t channels);
  // Takes the pointer by reference, as AllocateArrangement does, so the caller's own variable can
  // be changed and not just a copy of it.
  virtual bool DeallocateArrangement(TVstSpeakerArrangement*& arrangement);
  virtual bool CopySpeaker(TVstSpeakerProperties* dest, const TVstSpeakerProperties* source);
  virtual bool MatchArrangement(TVstSpeakerArrangement*& dest, const TVstSpeakerArrangement* source);
  // The editor refreshes at the next idle request. Safe from any thread.
  virtual void EditorPostUpdate() { FEditorNeedUpdate.store(true); }
  // Whether the caller runs on the thread that opened the editor, the only
  // one that may touch the form: the host's GUI thread can free it at any
  // moment, while parameters also arrive from other threads.
  bool IsEditorThread() const { return FEditorThread.load() == std::this_thread::get_id(); }
  // Shell plug-ins: applies the shell entry whose unique ID the host asked for
  // while connecting; false when there is none (no shell entries at this layer).
  virtual bool SelectShellPlugin(int32_t uniqueId);

  // Module callbacks; each is optional.
  TOnDispatcherEvent OnDispatcher;
  // The handler answers by writing to its float reference; it has no return value.
  TGetVUEvent OnGetVU;
  TSampleRateChangeEvent OnSampleRateChange;
  TBlockSizeChangeEvent OnBlockSizeChange;
  TNotifyEvent OnSuspend, OnResume, OnEditTop, OnEditSleep, OnStartProcess, OnStopProcess;
  TNotifyEvent OnOpen, OnClose, OnInitialize;
  TInOutConnectedEvent OnInConnected, OnOutConnected;
  TOnGetChannelPropertiesEvent OnInputProperties, OnOutputProperties;
  TOfflineNotifyEvent OnOfflineNotify;
  TProcessVarIOEvent OnProcessVarIO;
  TSpeakerArrangementEvent OnSpeakerArrangementChanged;
  TSoftBypassEvent OnSoftBypass;
  TOnVendorSpecificEvent OnVendorSpecific;
  TOnCanDoEvent OnCanDo;
  TSetKnobModeEvent OnEditorKnobMode;
  TOnSetPanLawEvent OnSetPanLaw;
  TGetEditorEvent OnEditOpen;
  // The handler decides through its bool reference whether the form is destroyed on closing.
  TOnEditClose OnEditClose;
  // Width and Height are 16-bit like the fields of ERect, so neither can exceed 32767.
  TOnEditGetSize OnEditGetSize;
  TNotifyEvent OnEditIdle;
  TVSTKeyEvent OnEditorKeyDown, OnEditorKeyUp;
  TOnCheckKey OnCheckKey;

 protected:
  // Tells the host the record's I/O or delay changed, unless the host mishandles the request.
  void ReportIOChanged();
  // Copies a name into a host buffer of the given size, zero-terminated, never cutting a UTF-8 character.
  static void CopyHostText(const std::string& text, void* buffer, std::size_t bufferSize);
  // Runs at the idle request after EditorPostUpdate, on the editor's thread
  // with the form present, before OnEditIdle.
  virtual void UpdateEditor() {}

  std::string FHostProduct;
  std::string FHostVendor;
  bool FTruncateStrings = false;
  // Derived classes can write this field directly, but that alone changes neither the host's
  // record nor the host's view of the delay; SetInitialDelay is the route meant for changes.
  int32_t FInitialDelay = 0;
  int32_t FVersionMajor = 1;
  int32_t FVersionMinor = 0;
  int32_t FVersionRelease = 0;
  TVstPluginCategory FPlugCategory = vpcUnknown;

 private:
  void SetHostSampleRate(float rate);
  void SetHostBlockSize(intptr_t size);
  void UpdateVersion();
  const std::string& HostName(std::string& cache, bool (TBasicVSTModule::*ask)(char*));
  // Key-down and key-up requests differ only in what reaches the form and the module.
  intptr_t ForwardKey(int32_t Character, intptr_t VirtualKey, float Modifiers, bool Down);
  intptr_t PinProperties(int32_t index, void* ptr, int32_t channels, const char* caption, const char* shortLabel,
                         const TOnGetChannelPropertiesEvent& callback);

  std::string FEffectName;
  std::string FProductName;
  std::string FVendorName;
  std::string FVersionText = "1.0";
  // In VST 2 a tail answer of 0 means the default, not silence after the input ends; a plug-in
  // without a tail answers 1.
  int32_t FTailSize = 0;
  TVstCanDos FCanDos = CanDoBit(vcdPlugAsChannelInsert) | CanDoBit(vcdPlugAsSend) | CanDoBit(vcd2in2out);
  // Starting values that stand until others are set. Together with the block size of 1024 they
  // amount to about 23 ms of audio per block.
  float FSampleRate = 44100.0f;
  int32_t FBlockSize = 1024;
  int32_t FNumCategories = 1;
  bool FKeysRequired = false;
  TProcessPrecision FProcessPrecisition = pp32;
  TProcessAudioEvent FOnProcessEx;
  TProcessAudioEvent FOnProcess32ReplacingEx;
  TProcessDoubleEvent FOnProcess64ReplacingEx;
  // Declared after the delegates, so a form still held at destruction is released while they
  // exist.
  TFormPtr FEditorForm;
  // Forms of earlier opens the host never closed: kept until the module goes.
  std::vector<TFormPtr> FFormerEditorForms;
  // A flag, not a counter: several posts before one idle request lead to a single refresh. It is
  // atomic because posts can come from any thread while the idle request clears it on the
  // editor's.
  std::atomic<bool> FEditorNeedUpdate = false;
  // Atomic because IsEditorThread is asked from other threads too. An id that names no thread
  // equals no running thread's id, so while one is stored here every caller gets false.
  std::atomic<std::thread::id> FEditorThread;
  // Kept as a member because the host receives the rectangle's address and reads it after the
  // request has returned; a local variable would be gone by then.
  ERect FEditorRect;
  // Null means no form class was chosen, so it must be tested before the call.
  TEditorFormClass FEditorFormClass = nullptr;
};
