// SPDX-License-Identifier: GPL-3.0-or-later
// A host that uses FFTW itself, as workstations and other plug-ins do. Each
// plug-in library carries its own FFTW: loading, using and unloading ours
// must leave the host's plans, and the host's planning ours, untouched.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "tests/blackbox/effect/PhaseEffect.h"

namespace {

using QorHost::PluginLibrary;

constexpr int kHostFftSize = 1024;
constexpr std::size_t kFrames = 8192;
constexpr std::size_t kBlock = 256;
constexpr int kLoadCycles = 5;

// The host's own transform: a plan made on its own arrays, run on a fixed signal.
class THostFft {
 public:
  THostFft()
      : FInput(fftwf_alloc_real(kHostFftSize)), FOutput(fftwf_alloc_complex(kHostFftSize / 2 + 1)) {
    MakePlan();
  }
  ~THostFft() {
    if (FPlan) fftwf_destroy_plan(FPlan);
    fftwf_free(FInput);
    fftwf_free(FOutput);
  }
  THostFft(const THostFft&) = delete;
  THostFft& operator=(const THostFft&) = delete;

  void MakePlan() { FPlan = fftwf_plan_dft_r2c_1d(kHostFftSize, FInput, FOutput, FFTW_ESTIMATE); }
  void DestroyPlan() {
    fftwf_destroy_plan(FPlan);
    FPlan = nullptr;
  }

  // The spectrum of the fixed signal, as interleaved real and imaginary parts.
  std::vector<float> Run() {
    const std::vector<float> Signal = RandomSignal(kHostFftSize, 3);
    std::copy(Signal.begin(), Signal.end(), FInput);
    fftwf_execute(FPlan);
    const float* Bins = reinterpret_cast<const float*>(FOutput);
    return std::vector<float>(Bins, Bins + 2 * (kHostFftSize / 2 + 1));
  }

 private:
  float* FInput;
  fftwf_complex* FOutput;
  fftwf_plan FPlan = nullptr;
};

TChannels Input(int Channels) { return OnEveryChannel(RandomSignal(kFrames, 17), Channels); }

// One load of the build's library, one instance, one stream, one unload.
TChannels RenderThroughAFreshLoad(const TPhaseBuild& Build) {
  const PluginLibrary Library(Build.Path);
  TPhaseEffect Effect(Library, Build.Channels);
  Effect.SetPhase(123.0f);
  return Effect.Process(Input(Build.Channels), kBlock);
}

TEST(FftwInTheHost, HostPlansSurviveLoadingAndUnloadingEachBuild) {
  THostFft Host;
  const std::vector<float> Spectrum = Host.Run();
  for (const TPhaseBuild& Build : kBothBuilds) {
    const TChannels First = RenderThroughAFreshLoad(Build);
    for (int Cycle = 1; Cycle < kLoadCycles; ++Cycle)
      EXPECT_EQ(RenderThroughAFreshLoad(Build), First) << Build.Name << ", load " << Cycle + 1;
  }
  EXPECT_EQ(Host.Run(), Spectrum);
  Host.DestroyPlan();
  Host.MakePlan();
  EXPECT_EQ(Host.Run(), Spectrum);
}

// Both builds mapped at once, instances made and closed in interleaved order:
// each library's FFTW serves only its own instances.
TEST(FftwInTheHost, TwoBuildsLoadedAtOnceGiveTheirOwnOutputs) {
  const TChannels StereoAlone = RenderThroughAFreshLoad(kStereoBuild);
  const TChannels MonoAlone = RenderThroughAFreshLoad(kMonoBuild);
  const PluginLibrary Stereo(kStereoBuild.Path), Mono(kMonoBuild.Path);
  std::optional<TPhaseEffect> FirstStereo, SecondStereo, FirstMono, SecondMono;
  const auto Render = [](std::optional<TPhaseEffect>& Effect) {
    Effect->SetPhase(123.0f);
    return Effect->Process(Input(Effect->Channels()), kBlock);
  };
  FirstStereo.emplace(Stereo, kStereoBuild.Channels);
  FirstMono.emplace(Mono, kMonoBuild.Channels);
  EXPECT_EQ(Render(FirstStereo), StereoAlone);
  SecondStereo.emplace(Stereo, kStereoBuild.Channels);
  FirstStereo.reset();
  EXPECT_EQ(Render(FirstMono), MonoAlone);
  SecondMono.emplace(Mono, kMonoBuild.Channels);
  FirstMono.reset();
  EXPECT_EQ(Render(SecondStereo), StereoAlone);
  SecondStereo.reset();
  EXPECT_EQ(Render(SecondMono), MonoAlone);
}

// The host plans on one thread while another opens and processes our
// instances: our planner lock cannot order the host's calls, so only a
// private FFTW makes this safe (run under ThreadSanitizer).
TEST(FftwInTheHost, HostPlanningBesideOurInstancesIsSafe) {
  std::atomic<bool> Done = false;
  std::atomic<bool> SpectraUnchanged = true;
  std::thread Planner([&] {
    THostFft Host;
    const std::vector<float> Spectrum = Host.Run();
    while (!Done.load()) {
      Host.DestroyPlan();
      Host.MakePlan();
      if (Host.Run() != Spectrum) SpectraUnchanged.store(false);
    }
  });
  std::vector<TChannels> Outputs;
  for (int Cycle = 0; Cycle < kLoadCycles; ++Cycle)
    for (const TPhaseBuild& Build : kBothBuilds) Outputs.push_back(RenderThroughAFreshLoad(Build));
  Done.store(true);
  Planner.join();
  EXPECT_TRUE(SpectraUnchanged.load());
  for (std::size_t Index = 2; Index < Outputs.size(); ++Index) EXPECT_EQ(Outputs[Index], Outputs[Index % 2]);
}

}  // namespace
