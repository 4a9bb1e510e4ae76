// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the framework test plug-in through its effect record with a recording host.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "tests/support/CLocale.h"
#include "tests/blackbox/framework/module/FrameworkProtocol.h"
#include "host/Qor_PluginInstance.h"
#include "vst/Qor_VSTMidi.h"

// Connects the test plug-in to a recording host and turns the host's list of requests into values
// a test can compare. Create installs the host's hook and then builds the instance, so anything
// the module asks while connecting is already answered; CurrentId and the host's own answers must
// therefore be set before it. Commands go in through Command, and reports come back through
// Reports and ReportSequence, which read the host's list. MIDI events are kept apart in
// MidiBatches, which a test clears itself.
struct TReport {
  intptr_t Index;
  float Number;
};

class TFrameworkFixture : public ::testing::Test {
 protected:
  void Create(FrameworkTest::Variant Variant) {
    Host.Hook = [this, Variant](const QorHost::HostRequest& Request) -> std::optional<intptr_t> {
      if (Request.Opcode == QorHost::audioMasterVendorSpecific && Request.Index == FrameworkTest::kQuestion)
        return Variant;
      if (Request.Opcode == QorHost::audioMasterProcessEvents) CaptureEvents(Request.Ptr);
      // A CurrentId of 0 means that no shell entry is selected, and the request then falls through
      // to nullopt like others the hook has no answer for.
      if (Request.Opcode == QorHost::audioMasterCurrentId && CurrentId) return CurrentId;
      return std::nullopt;
    };
    // When an instance already exists, the new one is built before the assignment destroys the old
    // one, so both are alive for a moment and share Host.
    Instance = std::make_unique<QorHost::PluginInstance>(Library, Host);
  }

  intptr_t Command(FrameworkTest::Command Command, float Number = 0.0f) {
    return Instance->Dispatch(QorHost::effVendorSpecific, FrameworkTest::kCommand, Command, nullptr, Number);
  }

  intptr_t Dispatch(int32_t Opcode, int32_t Index = 0, intptr_t Value = 0, void* Ptr = nullptr, float Opt = 0.0f) {
    return Instance->Dispatch(Opcode, Index, Value, Ptr, Opt);
  }

  // The module's reports of one kind, in order.
  std::vector<TReport> Reports(FrameworkTest::Kind Kind) const {
    // Division and remainder undo the packing of Value: 6001 is kind 6, LoadChunk, with index 1.
    std::vector<TReport> Found;
    for (const auto& Request : Host.Requests(QorHost::audioMasterVendorSpecific))
      if (Request.Index == FrameworkTest::kEvent && Request.Value / FrameworkTest::kKindScale == Kind)
        Found.push_back({Request.Value % FrameworkTest::kKindScale, Request.Opt});
    return Found;
  }

  // Every report in order, as kind * kKindScale + index.
  std::vector<intptr_t> ReportSequence() const {
    std::vector<intptr_t> Found;
    for (const auto& Request : Host.Requests(QorHost::audioMasterVendorSpecific))
      if (Request.Index == FrameworkTest::kEvent) Found.push_back(Request.Value);
    return Found;
  }

  // The MIDI bytes of every batch the plug-in sent, copied while the host was called.
  std::vector<std::vector<std::array<uint8_t, 3>>> MidiBatches;

  // Members are destroyed in reverse order, so Instance goes first while the Library and Host it
  // was built from still exist. Keep Instance below them.
  QorHost::PluginLibrary Library{FRAMEWORK_TEST_MODULE};
  QorHost::RecordingHost Host;
  intptr_t CurrentId = 0;
  std::unique_ptr<QorHost::PluginInstance> Instance;

 private:
  void CaptureEvents(void* Ptr) {
    const auto& Events = *static_cast<const TVstEvents*>(Ptr);
    // A batch is added even for an empty list, so the size of MidiBatches equals the number of
    // times the host was called with events.
    auto& Batch = MidiBatches.emplace_back();
    for (int32_t Index = 0; Index < Events.numEvents; ++Index) {
      const auto& Event = *reinterpret_cast<const TVstMidiEvent*>(Events.events[Index]);
      EXPECT_EQ(Event.type, kVstMidiType);
      EXPECT_EQ(Event.byteSize, 24);
      Batch.push_back({Event.midiData[0], Event.midiData[1], Event.midiData[2]});
    }
  }
};
