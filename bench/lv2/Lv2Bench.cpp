// SPDX-License-Identifier: GPL-3.0-or-later
// One stereo instance's cost per sample frame in both formats side by side:
// the VST 2.4 library through its effect record, the LV2 binary through
// lilv, the same noise in the same host block lengths.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/Qor_PluginInstance.h"
#include "tests/blackbox/lv2/Lv2TestHost.h"

namespace {

using namespace QorHost;

constexpr double kSampleRate = 44100.0;
constexpr double kMinimumSeconds = 0.5;
constexpr std::size_t kChannels = 2;
// Fixed so that both benchmarks process identical input; channel 0 draws from seed 1 and channel 1
// from seed 2, so the channels differ.
constexpr unsigned kSeed = 1;

TChannels Noise(std::size_t Frames) {
  TChannels Streams;
  for (std::size_t Channel = 0; Channel < kChannels; ++Channel)
    Streams.push_back(RandomSignal(Frames, kSeed + static_cast<unsigned>(Channel)));
  return Streams;
}

void ReportPerFrame(benchmark::State& State, std::size_t Frames) {
  // The library multiplies the value by the iterations and divides by the elapsed time, then
  // inverts the rate to seconds per frame: 1000 blocks of 64 frames in 1 ms are 64 million frames
  // a second, shown as about 15.6 ns.
  State.counters["per_frame"] = benchmark::Counter(static_cast<double>(Frames),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_Vst(benchmark::State& State) {
  const auto Frames = static_cast<std::size_t>(State.range(0));
  PluginLibrary Library(kStereoBuild.Path);
  RecordingHost Host;
  PluginInstance Plugin(Library, Host);
  Plugin.Open();
  // Rate and block size are set while processing is still off, as VST 2.4 expects; the block size
  // must cover the frame count passed in the loop.
  Plugin.SetSampleRate(static_cast<float>(kSampleRate));
  Plugin.SetBlockSize(static_cast<intptr_t>(Frames));
  Plugin.MainsChanged(true);
  AudioBuffer<float> In = ToBuffer(Noise(Frames)), Out(kChannels, Frames);
  AEffect& Effect = *Plugin.Effect();
  for (auto _ : State) {
    Effect.processReplacing(&Effect, In.Pointers(), Out.Pointers(), static_cast<int32_t>(Frames));
    benchmark::DoNotOptimize(Out.Channel(0));
  }
  ReportPerFrame(State, Frames);
}

void BM_Lv2(benchmark::State& State) {
  const auto Frames = static_cast<std::size_t>(State.range(0));
  TLv2World World;
  const LilvPlugin* Plugin = World.Plugin(kStereoUri);
  if (!Plugin) return State.SkipWithError("no LV2 plug-in");
  LilvInstance* Instance = lilv_plugin_instantiate(Plugin, kSampleRate, nullptr);
  if (!Instance) return State.SkipWithError("no LV2 instance");
  // The layout the bundle declares: inputs, outputs, latency, then the parameters at their defaults.
  TChannels In = Noise(Frames), Out(kChannels, std::vector<float>(Frames));
  const uint32_t Ports = lilv_plugin_get_num_ports(Plugin);
  // Ports keep the addresses they are connected to, so this vector must not be resized while the
  // instance is in use.
  std::vector<float> Controls(Ports);
  std::vector<float> Minimum(Ports), Maximum(Ports), Default(Ports);
  lilv_plugin_get_port_ranges_float(Plugin, Minimum.data(), Maximum.data(), Default.data());
  for (uint32_t Port = 0; Port < Ports; ++Port) {
    Controls[Port] = Default[Port];
    lilv_instance_connect_port(Instance, Port, &Controls[Port]);
  }
  // The loop above gave every port a single float, too short for audio. Reconnecting replaces that
  // for the audio ports: inputs are ports 0 and 1, outputs ports 2 and 3.
  for (std::size_t Channel = 0; Channel < kChannels; ++Channel) {
    lilv_instance_connect_port(Instance, static_cast<uint32_t>(Channel), In[Channel].data());
    lilv_instance_connect_port(Instance, static_cast<uint32_t>(kChannels + Channel), Out[Channel].data());
  }
  lilv_instance_activate(Instance);
  for (auto _ : State) {
    lilv_instance_run(Instance, static_cast<uint32_t>(Frames));
    benchmark::DoNotOptimize(Out[0].data());
  }
  ReportPerFrame(State, Frames);
  // Deactivation pairs with the activation before the loop and must precede the free, which in
  // turn comes before World is destroyed on return.
  lilv_instance_deactivate(Instance);
  lilv_instance_free(Instance);
}

void Blocks(benchmark::internal::Benchmark* Benchmark) {
  // A block of 1 exposes the fixed cost of a call; at 2048 it is spread thin.
  for (const int Frames : {1, 64, 128, 512, 2048}) Benchmark->Arg(Frames);
  Benchmark->ArgName("block")->MinTime(kMinimumSeconds);
}
BENCHMARK(BM_Vst)->Apply(Blocks);
BENCHMARK(BM_Lv2)->Apply(Blocks);

}  // namespace

BENCHMARK_MAIN();
