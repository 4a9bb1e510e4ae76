// SPDX-License-Identifier: GPL-3.0-or-later
// The process entries allocate nothing once the module is open, in every
// processing mode and while MIDI is queued and sent.
#include <gtest/gtest.h>

#include <array>

#include "tests/support/MallocCounter.h"
#include "vst/Qor_VSTModule.h"
#include "tests/support/VersionOnlyHost.h"

namespace {

// For each processing mode the test creates an effect, opens it and calls its three process
// entries four times under an allocation counter that has to stay at zero. Callbacks, block size,
// mode and component are set before effOpen, and the buffers exist before the counter, so that
// only processing is measured. The 32-bit callback also queues MIDI, which brings the sending of
// events under the same check.
constexpr int32_t kFrames = 300;

class TNoteModule : public TVSTModule {
 public:
  // Serves both 32-bit entries and queues two MIDI events per call, whatever the number of frames.
  void Notes(float** Inputs, float** Outputs, int32_t SampleFrames) {
    for (int32_t Frame = 0; Frame < SampleFrames; ++Frame) Outputs[0][Frame] = Inputs[0][Frame];
    MidiNoteOn(0, 60, 100, 0);
    MidiPitchBend(0, 100, 1);
  }
  void Silence(double**, double** Outputs, int32_t SampleFrames) {
    for (int32_t Frame = 0; Frame < SampleFrames; ++Frame) Outputs[1][Frame] = 0.0;
  }
  TQorProcessingComponent Component;
};

struct TModeCase {
  const char* Name;
  TProcessingMode Mode;
  bool Accumulating;  // only the replacing callback is assigned
};

TEST(ProcessEntries, AllocateNothingInAnyMode) {
  const TModeCase Cases[] = {
      {"direct", pmNormal, false}, {"accumulating fallback", pmNormal, true}, {"block adapter", pmBlockSave, false},
      {"copy", pmCopy, false},     {"mute", pmMute, false},                   {"queue", pmDspQueue, false},
  };
  for (const auto& Case : Cases) {
    PVSTEffect Effect = CreateModuleEffect<TNoteModule>(&VersionOnlyHost);
    ASSERT_NE(Effect, nullptr);
    auto& Module = *static_cast<TNoteModule*>(Effect->User);
    Module.SetOnProcess32Replacing(TProcessAudioEvent(&Module, &TNoteModule::Notes));
    // Left out in the fallback case, so that the accumulating entry has only the replacing
    // callback to work with.
    if (!Case.Accumulating) Module.SetOnProcess(TProcessAudioEvent(&Module, &TNoteModule::Notes));
    Module.SetOnProcess64Replacing(TProcessDoubleEvent(&Module, &TNoteModule::Silence));
    // 300 frames are no multiple of 128: two blocks leave 44 frames over, so the block adapter has
    // to carry a remainder between calls.
    Module.SetBlockModeSize(128);
    Module.SetProcessingMode(Case.Mode);
    if (Case.Mode == pmDspQueue) Module.RegisterDSPItem(&Module.Component);
    Effect->Dispatcher(Effect, effOpen, 0, 0, nullptr, 0.0f);

    std::array<float, kFrames> Left{}, Right{};
    std::array<double, kFrames> LeftDouble{}, RightDouble{};
    std::array<float*, 2> Channels{Left.data(), Right.data()};
    std::array<double*, 2> DoubleChannels{LeftDouble.data(), RightDouble.data()};
    const TMallocCounter Counter;
    for (int Block = 0; Block < 4; ++Block) {
      // Inputs and outputs are the same buffers, so every entry works in place.
      Effect->Process32Replacing(Effect, Channels.data(), Channels.data(), kFrames);
      Effect->Process(Effect, Channels.data(), Channels.data(), kFrames);
      Effect->Process64Replacing(Effect, DoubleChannels.data(), DoubleChannels.data(), kFrames);
    }
    // Read before effClose, so that closing the effect is not counted.
    EXPECT_EQ(Counter.Allocations(), 0) << Case.Name;
    Effect->Dispatcher(Effect, effClose, 0, 0, nullptr, 0.0f);
  }
}

}  // namespace
