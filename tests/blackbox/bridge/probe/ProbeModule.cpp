// SPDX-License-Identifier: GPL-3.0-or-later
// A plug-in module that reports its callbacks to the host and obeys commands,
// so that tests can observe the framework through the effect record alone.
#include <cstring>
#include <stdexcept>

#include "tests/blackbox/bridge/probe/ProbeProtocol.h"
#include "vst/Qor_VSTEntry.h"
#include "vst/Qor_VSTModule.h"

namespace {

// Turns framework callbacks into messages a test can read, and a test's commands into calls on the
// module. CreateProbe asks the host which module to make; the constructor publishes the handlers
// by name, and kDeclaration ties those names to the module's events. Handlers report through
// Report to the host, while commands come in through ProbeVendorSpecific. Creation and
// initialization run before the host is known, so they write to FCreationLog instead, which a test
// fetches later by command.
class TProbeModule : public TVSTModule {
 public:
  explicit TProbeModule(bool failCreation = false) : FFailCreation(failCreation) {
    // The published names are the link to kDeclaration: each must be spelled exactly like the
    // TMethodName that refers to it there.
    PublishMethod("ProbeCreate", TNotifyEvent(this, &TProbeModule::ProbeCreate));
    PublishMethod("ProbeDestroy", TNotifyEvent(this, &TProbeModule::ProbeDestroy));
    PublishMethod("ProbeOpen", TNotifyEvent(this, &TProbeModule::ProbeOpen));
    PublishMethod("ProbeClose", TNotifyEvent(this, &TProbeModule::ProbeClose));
    PublishMethod("ProbeResume", TNotifyEvent(this, &TProbeModule::ProbeResume));
    PublishMethod("ProbeSuspend", TNotifyEvent(this, &TProbeModule::ProbeSuspend));
    PublishMethod("ProbeInitialize", TNotifyEvent(this, &TProbeModule::ProbeInitialize));
    PublishMethod("ProbeSampleRateChange", TSampleRateChangeEvent(this, &TProbeModule::ProbeSampleRateChange));
    PublishMethod("ProbeBlockSizeChange", TBlockSizeChangeEvent(this, &TProbeModule::ProbeBlockSizeChange));
    PublishMethod("ProbeDispatcher", TOnDispatcherEvent(this, &TProbeModule::ProbeDispatcher));
    PublishMethod("ProbeVendorSpecific", TOnVendorSpecificEvent(this, &TProbeModule::ProbeVendorSpecific));
  }

  // The base class adds its names first, so the list runs from base to derived. The name added
  // here equals the ClassName in kDeclaration.
  void DeclarationClasses(std::vector<std::string>& names) const override {
    TVSTModule::DeclarationClasses(names);
    names.emplace_back("TProbeModule");
  }

 private:
  // The event goes in the value and its number in the float argument, which is where ProbeEvents
  // and EventNumbers look for them.
  void Report(Probe::Event event, float number = 0.0f) { HostVendorSpecific(Probe::kEvent, event, nullptr, number); }

  void ProbeCreate(TObject*) {
    // Logged before the exception below, so the entry is made in the failing variant too.
    FCreationLog += "create;";
    if (FFailCreation) throw std::runtime_error("creation failed on request");
  }
  void ProbeDestroy(TObject*) { Report(Probe::Destroyed); }
  void ProbeOpen(TObject*) {
    Report(Probe::Opened);
    // The processing handler is attached on opening, not declared like the others, so
    // ProcessDoubling is not in place before the plug-in is opened.
    SetOnProcess32ReplacingEx(TProcessAudioEvent(this, &TProbeModule::ProcessDoubling));
  }
  void ProbeClose(TObject*) { Report(Probe::Closed); }
  void ProbeResume(TObject*) { Report(Probe::Resumed); }
  void ProbeSuspend(TObject*) { Report(Probe::Suspended); }
  void ProbeInitialize(TObject*) { FCreationLog += "initialize;"; }
  void ProbeSampleRateChange(TObject*, float rate) { Report(Probe::SampleRateChanged, rate); }
  void ProbeBlockSizeChange(TObject*, int32_t size) { Report(Probe::BlockSizeChanged, static_cast<float>(size)); }
  void ProbeDispatcher(TObject*, TDispatcherOpcode opcode) {
    // Commands themselves arrive as effVendorSpecific; reporting them would mix the test's own
    // requests into the events it examines.
    if (opcode != effVendorSpecific) Report(Probe::Dispatched, static_cast<float>(opcode));
  }

  // Writes twice the input, so 0.25 becomes 0.5 and a test can tell processed output from a plain
  // copy. It loops over the output count, so there must be an input buffer for each output
  // channel.
  void ProcessDoubling(float** inputs, float** outputs, int32_t sampleFrames) {
    Report(Probe::Processed, static_cast<float>(sampleFrames));
    for (int32_t channel = 0; channel < numOutputs(); ++channel)
      for (int32_t frame = 0; frame < sampleFrames; ++frame) outputs[channel][frame] = 2.0f * inputs[channel][frame];
  }

  // Answers 1 for a command it carried out and 0 for a foreign index or an unknown command.
  // Pointers are used as they come, so the caller must pass what ProbeProtocol.h lists for the
  // command.
  intptr_t ProbeVendorSpecific(TObject*, int32_t index, intptr_t value, void* ptr, float number) {
    if (index != Probe::kCommand) return 0;
    switch (value) {
      // Whole numbers travel as float here, which is exact up to 16777216.
      case Probe::SetInitialDelay: SetInitialDelay(static_cast<int32_t>(number)); return 1;
      case Probe::SetUniqueID: SetUniqueID(static_cast<const char*>(ptr)); return 1;
      // Copies exactly four bytes and no terminating null; a caller that reads them as text needs
      // a zeroed buffer, as TextCommand provides.
      case Probe::GetUniqueID: std::memcpy(ptr, GetUniqueID().data(), 4); return 1;
      case Probe::SetVersion: {
        // Three consecutive integers: {1, 2, 3} sets major 1, minor 2 and release 3.
        const auto* parts = static_cast<const int32_t*>(ptr);
        SetVersionMajor(parts[0]);
        SetVersionMinor(parts[1]);
        SetVersionRelease(parts[2]);
        return 1;
      }
      case Probe::SetTruncateStrings: SetTruncateStrings(number != 0.0f); return 1;
      case Probe::SetEffectName: SetEffectName(static_cast<const char*>(ptr)); return 1;
      case Probe::GetHostProduct: std::strcpy(static_cast<char*>(ptr), HostProduct().c_str()); return 1;
      case Probe::SetNumInputs: SetNumInputs(static_cast<int32_t>(number)); return 1;
      case Probe::SetCanDos: SetCanDos(*static_cast<const uint32_t*>(ptr)); return 1;
      case Probe::SetSampleRateFromHost: UpdateSampleRate(); return 1;
      case Probe::GetCreationLog: std::strcpy(static_cast<char*>(ptr), FCreationLog.c_str()); return 1;
      default: return 0;
    }
  }

  bool FFailCreation;
  // Each callback appends its name and a semicolon, so the text shows both which ones ran and in
  // what order.
  std::string FCreationLog;
};

// A module class nobody declared: it runs with the framework's defaults.
class TUndeclaredProbeModule : public TVSTModule {
 public:
  // This name has no registration below, unlike "TProbeModule".
  void DeclarationClasses(std::vector<std::string>& names) const override {
    TVSTModule::DeclarationClasses(names);
    names.emplace_back("TUndeclaredProbeModule");
  }
};

// Constructed while the library is being loaded, so the declaration is registered before a host
// can call the entry point.
const TDeclarationRegistrar kDeclaration(TDeclaration{
    .ClassName = "TProbeModule",
    .RootName = "ProbeModule",
    .Properties =
        {
            {"EffectName", std::string("Probe")},
            {"VendorName", std::string("Qor Audio Project")},
            {"PlugCategory", TIdentifier{"vpcAnalysis"}},
            {"UniqueID", std::string("QPrb")},
            {"OnCreate", TMethodName{"ProbeCreate"}},
            {"OnDestroy", TMethodName{"ProbeDestroy"}},
            {"OnOpen", TMethodName{"ProbeOpen"}},
            {"OnClose", TMethodName{"ProbeClose"}},
            {"OnResume", TMethodName{"ProbeResume"}},
            {"OnSuspend", TMethodName{"ProbeSuspend"}},
            {"OnInitialize", TMethodName{"ProbeInitialize"}},
            {"OnSampleRateChange", TMethodName{"ProbeSampleRateChange"}},
            {"OnBlockSizeChange", TMethodName{"ProbeBlockSizeChange"}},
            {"OnDispatcher", TMethodName{"ProbeDispatcher"}},
            {"OnVendorSpecific", TMethodName{"ProbeVendorSpecific"}},
        },
});

// The question is sent with a null effect, since no record exists yet. Without a callback the
// variant is 0, the declared probe.
PVSTEffect CreateProbe(TAudioMasterCallbackFunc audioMaster) {
  const intptr_t variant = audioMaster ? audioMaster(nullptr, amVendorSpecific, Probe::kQuestion,
                                                     Probe::ModuleVariant, nullptr, 0.0f)
                                       : 0;
  switch (variant) {
    case Probe::Undeclared: return CreateModuleEffect<TUndeclaredProbeModule>(audioMaster);
    // The extra argument reaches the constructor as failCreation, which makes ProbeCreate throw.
    case Probe::FailingCreation: return CreateModuleEffect<TProbeModule>(audioMaster, true);
    // Also taken for an answer that is no known variant, so a host that ignores the question gets
    // the declared probe.
    default: return CreateModuleEffect<TProbeModule>(audioMaster);
  }
}

}  // namespace

// Makes CreateProbe the function behind the library's exported entry points.
QOR_VST_PLUGIN_ENTRY(CreateProbe);
