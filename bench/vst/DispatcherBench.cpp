// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of reaching a module through its record while many instances are
// alive: every dispatcher and parameter call checks the table of live modules.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "host/Qor_PluginInstance.h"

namespace {

using namespace QorHost;

struct Instances {
  explicit Instances(int64_t count) {
    for (int64_t made = 0; made < count; ++made)
      FPlugins.push_back(std::make_unique<PluginInstance>(FLibrary, FHost));
  }
  PluginLibrary FLibrary{QOR_STEREO_PLUGIN};
  RecordingHost FHost;
  std::vector<std::unique_ptr<PluginInstance>> FPlugins;
};

void BM_DispatcherCall(benchmark::State& state) {
  Instances instances(state.range(0));
  // The newest instance sits at the end of the table: the longest scan.
  AEffect* effect = instances.FPlugins.back()->Effect();
  for (auto _ : state) benchmark::DoNotOptimize(effect->dispatcher(effect, effGetVstVersion, 0, 0, nullptr, 0.0f));
}
BENCHMARK(BM_DispatcherCall)->Arg(1)->Arg(16)->Arg(256);

void BM_GetParameter(benchmark::State& state) {
  Instances instances(state.range(0));
  AEffect* effect = instances.FPlugins.back()->Effect();
  for (auto _ : state) benchmark::DoNotOptimize(effect->getParameter(effect, 0));
}
BENCHMARK(BM_GetParameter)->Arg(1)->Arg(16)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
