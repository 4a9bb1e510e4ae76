// SPDX-License-Identifier: GPL-3.0-or-later
// The LV2 run allocates nothing, as the VST process entries do not: steady
// blocks, blocks whose ports changed (a kernel redesign), odd block lengths,
// shared input and output buffers.
#include <gtest/gtest.h>

#include "tests/support/MallocCounter.h"
#include "tests/blackbox/lv2/Lv2TestHost.h"
#include "tests/support/CaseName.h"

namespace {

constexpr std::size_t kLongestBlock = 4096;
constexpr uint32_t kBlockLengths[] = {1, 37, 128, 129, 1000, kLongestBlock};
constexpr double kSampleRate = 44100.0;

struct TLv2Case {
  const char* Name;
  const char* Uri;
};
void PrintTo(const TLv2Case& Case, std::ostream* Out) { *Out << Case.Name; }

class Lv2Allocation : public testing::TestWithParam<TLv2Case> {};

TEST_P(Lv2Allocation, RunAllocatesNothingAlsoWhenPortsChange) {
  TLv2World World;
  const LilvPlugin* Plugin = World.Plugin(GetParam().Uri);
  ASSERT_NE(Plugin, nullptr);
  const TMallocCounter Making;
  LilvInstance* Instance = lilv_plugin_instantiate(Plugin, kSampleRate, nullptr);
  ASSERT_NE(Instance, nullptr);
  // The counter sees the plug-in's own allocations, or the checks below prove nothing.
  EXPECT_GT(Making.Allocations(), 0);
  const uint32_t Ports = lilv_plugin_get_num_ports(Plugin);
  std::vector<float> Values(Ports), Minimum(Ports), Maximum(Ports);
  lilv_plugin_get_port_ranges_float(Plugin, Minimum.data(), Maximum.data(), Values.data());
  // The layout the bundle declares: audio ports first, the phase port after the latency port.
  const uint32_t Audio = static_cast<uint32_t>(lilv_plugin_get_num_ports_of_class(
      Plugin, World.Node(LV2_CORE__AudioPort), nullptr));
  const uint32_t Phase = Audio + 1, SuppressRinging = Audio + 2;
  std::vector<std::vector<float>> Buffers(Audio, RandomSignal(kLongestBlock, 7));
  for (uint32_t Port = 0; Port < Ports; ++Port)
    lilv_instance_connect_port(Instance, Port, Port < Audio ? Buffers[Port].data() : &Values[Port]);
  lilv_instance_activate(Instance);
  lilv_instance_run(Instance, kLongestBlock);

  float Degrees = 0.0f;
  for (const uint32_t Length : kBlockLengths) {
    for (const bool Change : {false, true}) {
      if (Change) {
        Values[Phase] = Degrees += 37.0f;
        Values[SuppressRinging] = Length % 2 == 1 ? 1.0f : 0.0f;
      }
      const TMallocCounter Counter;
      lilv_instance_run(Instance, Length);
      EXPECT_EQ(Counter.Allocations(), 0) << Length << " frames" << (Change ? ", ports changed" : "");
    }
  }
  // An input and its output in one buffer.
  for (uint32_t Channel = 0; Channel < Audio / 2; ++Channel)
    lilv_instance_connect_port(Instance, Audio / 2 + Channel, Buffers[Channel].data());
  const TMallocCounter Counter;
  lilv_instance_run(Instance, kLongestBlock);
  EXPECT_EQ(Counter.Allocations(), 0);
  lilv_instance_deactivate(Instance);
  lilv_instance_free(Instance);
}

INSTANTIATE_TEST_SUITE_P(Builds, Lv2Allocation, testing::Values(TLv2Case{"Stereo", kStereoUri}, TLv2Case{"Mono", kMonoUri}),
                         CaseName);

}  // namespace
