// SPDX-License-Identifier: GPL-3.0-or-later
// What the built plug-ins keep in memory, as a host sees it: an opened
// instance after the host announced its block size, and what each load and
// unload of a library leaves behind, as hosts that rescan plug-ins pay it.
// The counters are heap bytes (every allocation of the process is counted,
// the plug-in's own runtime included) and resident memory.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "tests/support/MallocCounter.h"
#include "tests/support/PhaseBuilds.h"
#include "host/Qor_PluginInstance.h"

namespace {

using namespace QorHost;

constexpr double kKiB = 1024.0;

// The kernel's figure for this process, in bytes.
double ResidentBytes() {
  std::ifstream Status("/proc/self/status");
  for (std::string Field; Status >> Field;) {
    double KiB = 0.0;
    if (Field == "VmRSS:" && Status >> KiB) return KiB * kKiB;
  }
  return 0.0;
}

// Argument: the block size announced before processing starts.
void InstanceAfterAnnouncement(benchmark::State& State, const TPhaseBuild& Build) {
  const PluginLibrary Library(Build.Path);
  double Heap = 0.0, Resident = 0.0;
  for (auto _ : State) {
    const long long HeapBefore = TMallocCounter::LiveBytes();
    const double ResidentBefore = ResidentBytes();
    RecordingHost Host;
    PluginInstance Plugin(Library, Host);
    Plugin.Open();
    Plugin.SetBlockSize(static_cast<intptr_t>(State.range(0)));
    Plugin.MainsChanged(true);
    Heap = static_cast<double>(TMallocCounter::LiveBytes() - HeapBefore);
    Resident = ResidentBytes() - ResidentBefore;
  }
  State.counters["heap_KiB"] = Heap / kKiB;
  State.counters["resident_KiB"] = Resident / kKiB;
}
BENCHMARK_CAPTURE(InstanceAfterAnnouncement, Stereo, kStereoBuild)->Arg(1024)->Arg(65536)->Arg(INT32_MAX)->Iterations(3);
BENCHMARK_CAPTURE(InstanceAfterAnnouncement, Mono, kMonoBuild)->Arg(1024)->Arg(65536)->Arg(INT32_MAX)->Iterations(3);

// One scan as a host makes it: load, instantiate, close, unload. The first
// cycles fill the C library's own caches; the figures are per later cycle.
void LoadAndUnload(const TPhaseBuild& Build) {
  const PluginLibrary Library(Build.Path);
  RecordingHost Host;
  PluginInstance Plugin(Library, Host);
}

void LoadUnloadCycle(benchmark::State& State, const TPhaseBuild& Build) {
  constexpr int kWarmUpCycles = 5;
  for (int Cycle = 0; Cycle < kWarmUpCycles; ++Cycle) LoadAndUnload(Build);
  const long long HeapBefore = TMallocCounter::LiveBytes();
  const double ResidentBefore = ResidentBytes();
  for (auto _ : State) LoadAndUnload(Build);
  const auto Cycles = static_cast<double>(State.iterations());
  State.counters["heap_B_per_cycle"] = static_cast<double>(TMallocCounter::LiveBytes() - HeapBefore) / Cycles;
  State.counters["resident_B_per_cycle"] = (ResidentBytes() - ResidentBefore) / Cycles;
}
BENCHMARK_CAPTURE(LoadUnloadCycle, Stereo, kStereoBuild)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadUnloadCycle, Mono, kMonoBuild)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
