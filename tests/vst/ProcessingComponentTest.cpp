// SPDX-License-Identifier: GPL-3.0-or-later
// Processing components registered with a module: the direct item, settings
// that follow the module, MIDI filtering.
#include <gtest/gtest.h>

#include <memory>

#include "vst/Qor_VSTModuleWithDsp.h"

namespace {

// The tests check how a TDspVSTModule deals with its registered components: which one is the
// direct item, which settings reach them and who gets to see incoming events. The recording
// component counts the MIDI events it is shown and can claim them through Filtered, while the
// fixture counts the calls of the module's own callbacks. Each test runs on a new fixture, so the
// module is new and the counters start at zero. Components are registered by address and belong to
// the fixture or the test.
class TRecordingComponent : public TQorProcessingComponent {
 public:
  explicit TRecordingComponent(bool Filter = false, int32_t Trailing = 0) : FFilter(Filter), FTrailing(Trailing) {}
  int32_t TrailingSamples() const override { return FTrailing; }
  void ProcessMidiEvent(const TVstMidiEvent&, bool& Filtered) override {
    ++MidiSeen;
    // Only ever raised, never cleared, so that this component cannot undo the decision of one
    // asked before it.
    if (FFilter) Filtered = true;
  }
  int MidiSeen = 0;

 private:
  bool FFilter;
  int32_t FTrailing;
};

struct TModuleDeleter {
  // The module comes from CreateComponent, so it is given back through FreeComponent and not by a
  // plain delete.
  void operator()(TDspVSTModule* Module) const { FreeComponent(Module); }
};

class TComponentFixture : public ::testing::Test {
 public:
  // The callbacks are public because the tests form pointers to them as &TComponentFixture::...,
  // which C++ does not allow a derived test class to do for protected members.
  void MidiSeen(TObject*, const TVstMidiEvent&) { ++ModuleMidi; }
  void ListSeen(TObject*, const TVstEvents&) { ++Lists; }
  void SysExSeen(TObject*, const TVstMidiSysexEvent&) { ++SysExes; }
  void OtherSeen(TObject*, const TVstEvent&) { ++Others; }

 protected:
  std::unique_ptr<TDspVSTModule, TModuleDeleter> Module{CreateComponent<TDspVSTModule>()};
  TRecordingComponent First, Second;
  int ModuleMidi = 0, Lists = 0, SysExes = 0, Others = 0;
};

TEST_F(TComponentFixture, DirectItemMustBeRegistered) {
  // Caught by hand, because the message matters as well as the type.
  try {
    Module->SetDspDirectProcessItem(&First);
    FAIL() << "no error";
  } catch (const Exception& Error) {
    EXPECT_STREQ(Error.what(), "DspDirectProcessItem has to be the first item of a queue");
  }
  // The refused call changes nothing: the mode is still normal and there is no direct item.
  EXPECT_EQ(Module->ProcessingMode(), pmNormal);
  EXPECT_EQ(Module->DspDirectProcessItem(), nullptr);

  Module->RegisterDSPItem(&First);
  Module->RegisterDSPItem(&Second);
  // Registering the same item again adds no second entry, so the count stays 2.
  Module->RegisterDSPItem(&Second);
  EXPECT_EQ(Module->DspQueueList().Count(), 2);
  Module->SetDspDirectProcessItem(&Second);
  EXPECT_EQ(Module->ProcessingMode(), pmDspQueue);
  // Removing the direct item passes the role to the one still registered; removing that one leaves
  // none.
  Module->UnRegisterDSPItem(&Second);
  EXPECT_EQ(Module->DspDirectProcessItem(), &First);
  Module->UnRegisterDSPItem(&First);
  EXPECT_EQ(Module->DspDirectProcessItem(), nullptr);
  Module->RegisterDSPItem(&Second);  // in the queue mode the first one registered becomes the direct item
  EXPECT_EQ(Module->DspDirectProcessItem(), &Second);
}

TEST_F(TComponentFixture, ComponentsFollowTheModulesRateAndChannels) {
  Module->SetSampleRate(48000.0f);
  // The rate set earlier arrives on registration; the later changes reach a component that is
  // already registered.
  Module->RegisterDSPItem(&First);
  EXPECT_EQ(First.SampleRate(), 48000.0f);
  EXPECT_EQ(First.Channels(), 2);
  Module->SetSampleRate(96000.0f);
  Module->SetNumOutputs(6);
  EXPECT_EQ(First.SampleRate(), 96000.0f);
  EXPECT_EQ(First.Channels(), 6);
}

TEST_F(TComponentFixture, ListAppliesSettingsAndReportsTheLongestTail) {
  TQorProcessingComponentList List;
  TRecordingComponent Short(false, 10), Long(false, 300);
  List.Add(&Short);
  List.Add(&Long);
  List.SetBypass(true);
  List.SetEnabled(false);
  EXPECT_TRUE(Short.Bypass() && Long.Bypass());
  EXPECT_FALSE(Short.Enabled() || Long.Enabled());
  // The longest tail counts, not the sum: 10 and 300 give 300.
  EXPECT_EQ(List.TrailingSamples(), 300);
}

TEST_F(TComponentFixture, AFilteringComponentKeepsMidiFromTheModule) {
  // In a TEST_F body, this points to the generated test class; the cast gives the object the class
  // that the member pointer names.
  Module->OnProcessMidi = TProcessMidiEvent(static_cast<TComponentFixture*>(this), &TComponentFixture::MidiSeen);
  TVstMidiEvent Note{};
  Note.type = kVstMidiType;
  TVstEvents List{1, 0, {reinterpret_cast<TVstEvent*>(&Note), nullptr}};
  EXPECT_EQ(Module->HostCallProcessEvents(0, 0, &List, 0.0f), 1);
  EXPECT_EQ(ModuleMidi, 1);

  TRecordingComponent Filtering(true);
  Module->RegisterDSPItem(&First);
  Module->RegisterDSPItem(&Filtering);
  Module->HostCallProcessEvents(0, 0, &List, 0.0f);
  // Still 1 from the call made before any component was registered: the second event was held
  // back.
  EXPECT_EQ(ModuleMidi, 1);
  EXPECT_EQ(First.MidiSeen, 1);  // every component is asked
  EXPECT_EQ(Filtering.MidiSeen, 1);
}

TEST_F(TComponentFixture, IncomingEventsReachTheCallbackOfTheirType) {
  auto* Self = static_cast<TComponentFixture*>(this);
  Module->OnProcessEvents = TProcessEvents(Self, &TComponentFixture::ListSeen);
  Module->OnProcessMidi = TProcessMidiEvent(Self, &TComponentFixture::MidiSeen);
  Module->OnProcessMidiSysEx = TProcessMidiSysExEvent(Self, &TComponentFixture::SysExSeen);
  Module->OnProcessEvent = TProcessVstEvent(Self, &TComponentFixture::OtherSeen);
  TVstEvents Empty{0, 0, {nullptr, nullptr}};
  // A list without events still reaches the list callback.
  Module->HostCallProcessEvents(0, 0, &Empty, 0.0f);
  EXPECT_EQ(Lists, 1);

  TVstMidiEvent Note{};
  Note.type = kVstMidiType;
  TVstMidiSysexEvent Dump{};
  Dump.type = kVstSysExType;
  TVstEvent Other{};
  // Neither the MIDI nor the SysEx type, so the event goes to the general callback.
  Other.type = 3;
  // Laid out like TVstEvents, but with room for four pointers. The last one is null although
  // numEvents counts it, and it must lead to no callback.
  struct {
    int32_t numEvents;
    intptr_t reserved;
    TVstEvent* events[4];
  } List{4, 0, {reinterpret_cast<TVstEvent*>(&Note), reinterpret_cast<TVstEvent*>(&Dump), &Other, nullptr}};
  Module->HostCallProcessEvents(0, 0, &List, 0.0f);
  // One call per list, not per event: the empty list and this one make 2.
  EXPECT_EQ(Lists, 2);
  EXPECT_EQ(ModuleMidi, 1);
  EXPECT_EQ(SysExes, 1);
  EXPECT_EQ(Others, 1);
}

}  // namespace
