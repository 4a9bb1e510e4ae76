// SPDX-License-Identifier: GPL-3.0-or-later
// The convolver against a direct FIR and zita-convolver, and the FFT wrapper
// against raw FFTW, all in one run so that their ratios hold on a busy
// machine. Times are process CPU (zita-convolver works in threads of its own).
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <pthread.h>
#include <zita-convolver.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "bench/dsp/DirectFir.h"
#include "tests/support/RandomSignal.h"
#include "dsp/Qor_DspConvolution.h"
#include "dsp/Qor_DspFftReal2ComplexFftw.h"

namespace {

constexpr std::int32_t Quantum = 128;
// The phase engine's kernel design transform.
constexpr std::uint8_t KernelDesignOrder = 12;

void CountSamples(benchmark::State& state, std::int64_t samplesPerIteration, int channels) {
  state.counters["per_sample"] = benchmark::Counter(static_cast<double>(samplesPerIteration) * channels,
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// What the plug-in does when the host opens it: a stereo convolver with its
// first 2048-tap kernel, and the kernel design FFT.
double OpenInstanceMilliseconds() {
  const auto start = std::chrono::steady_clock::now();
  TLowLatencyConvolutionStereo32 convolver;
  convolver.LoadImpulseResponse(RandomSignal(2048, 1));
  TFftReal2ComplexFftwFloat32 design(KernelDesignOrder);
  design.SetAutoScaleType(fsInverseByN);
  benchmark::DoNotOptimize(convolver.Stages().data());
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// args: IR length, host block, maximum block order, channels
void BM_Convolver(benchmark::State& state) {
  const auto irSize = static_cast<std::size_t>(state.range(0));
  const auto block = static_cast<std::int32_t>(state.range(1));
  const auto channels = static_cast<int>(state.range(3));
  std::unique_ptr<TLowLatencyConvolution32> convolver;
  if (channels == 2)
    convolver = std::make_unique<TLowLatencyConvolutionStereo32>();
  else
    convolver = std::make_unique<TLowLatencyConvolution32>();
  convolver->SetMaximumIRBlockOrder(static_cast<std::uint8_t>(state.range(2)));
  convolver->LoadImpulseResponse(RandomSignal(irSize, 2));
  // Fresh input every block: feeding the output back would soon overflow.
  const std::vector<float> input = RandomSignal(static_cast<std::size_t>(block), 3);
  std::vector<float> left(input.size());
  std::vector<float> right(input.size());
  auto* stereo = dynamic_cast<TLowLatencyConvolutionStereo32*>(convolver.get());
  for (auto _ : state) {
    if (stereo) {
      std::copy(input.begin(), input.end(), left.begin());
      std::copy(input.begin(), input.end(), right.begin());
      stereo->ProcessBlock(left.data(), right.data(), block);
    } else {
      convolver->ProcessBlock(input.data(), left.data(), block);
    }
    benchmark::ClobberMemory();
  }
  CountSamples(state, block, channels);
}

void ConvolverArguments(benchmark::internal::Benchmark* benchmark) {
  for (int channels : {1, 2}) {
    for (std::int64_t block : {32, 64, 128, 256, 1024, 4096}) {
      benchmark->Args({2048, block, TLowLatencyConvolution32::DefaultMaximumIRBlockOrder, channels});
      benchmark->Args({2048, block, 7, channels});
    }
    for (std::int64_t irSize : {16384, 65536})
      for (std::int64_t block : {64, 128, 1024})
        benchmark->Args({irSize, block, TLowLatencyConvolution32::DefaultMaximumIRBlockOrder, channels});
  }
  benchmark->ArgNames({"ir", "block", "max_order", "channels"});
}
BENCHMARK(BM_Convolver)->Apply(ConvolverArguments)->MeasureProcessCPUTime();

// The slowest single host block, against the mean: the default scheme runs
// all its stages in the same latency block every fourth block (at 2048
// taps; at 32768 every 64th). The longer kernels choose their maximum order
// by these figures. Arguments: IR length, host block, maximum order.
void BM_ConvolverWorstBlock(benchmark::State& state) {
  const auto block = static_cast<std::int32_t>(state.range(1));
  TLowLatencyConvolutionStereo32 convolver;
  convolver.SetMaximumIRBlockOrder(static_cast<std::uint8_t>(state.range(2)));
  convolver.LoadImpulseResponse(RandomSignal(static_cast<std::size_t>(state.range(0)), 2));
  const std::vector<float> input = RandomSignal(static_cast<std::size_t>(block), 3);
  std::vector<float> left(input.size());
  std::vector<float> right(input.size());
  std::vector<double> times;
  times.reserve(1 << 20);
  for (auto _ : state) {
    std::copy(input.begin(), input.end(), left.begin());
    std::copy(input.begin(), input.end(), right.begin());
    const auto start = std::chrono::steady_clock::now();
    convolver.ProcessBlock(left.data(), right.data(), block);
    benchmark::ClobberMemory();
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  state.counters["worst_us"] = times.back();
  state.counters["p99_us"] = times[times.size() * 99 / 100];
  state.counters["median_us"] = times[times.size() / 2];
  CountSamples(state, block, 2);
}
BENCHMARK(BM_ConvolverWorstBlock)
    ->ArgsProduct({{2048}, {64, 128, 1024}, {TLowLatencyConvolution32::DefaultMaximumIRBlockOrder, 7}})
    ->ArgsProduct({{8192, 32768}, {128}, {TLowLatencyConvolution32::DefaultMaximumIRBlockOrder, 10, 9, 8, 7}})
    ->ArgNames({"ir", "block", "max_order"});

// A same-length reload, as the phase engine does on the audio thread
// whenever its parameters change.
void BM_ConvolverReload(benchmark::State& state) {
  TLowLatencyConvolutionStereo32 convolver;
  convolver.SetMaximumIRBlockOrder(static_cast<std::uint8_t>(state.range(0)));
  const std::vector<float> first = RandomSignal(2048, 2);
  const std::vector<float> second = RandomSignal(2048, 3);
  convolver.LoadImpulseResponse(first);
  bool useSecond = true;
  for (auto _ : state) {
    convolver.LoadImpulseResponse(useSecond ? second : first);
    useSecond = !useSecond;
  }
}
BENCHMARK(BM_ConvolverReload)->Arg(TLowLatencyConvolution32::DefaultMaximumIRBlockOrder)->Arg(7)->ArgName("max_order");

void BM_DirectFir(benchmark::State& state) {
  const auto block = static_cast<std::size_t>(state.range(0));
  TDirectFir fir(RandomSignal(2048, 2), block);
  const std::vector<float> input = RandomSignal(block, 3);
  std::vector<float> output(block);
  for (auto _ : state) {
    fir.Process(input.data(), output.data(), block);
    benchmark::ClobberMemory();
  }
  CountSamples(state, static_cast<std::int64_t>(block), 1);
}
BENCHMARK(BM_DirectFir)->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Arg(1024)->Arg(4096)->ArgName("block")->MeasureProcessCPUTime();

// zita-convolver with its vector option and measured plans, 128-sample
// quantum and partitions from 128 up; it takes fixed 128-sample periods.
// Process CPU time counts its worker threads too.
void BM_ZitaConvolver(benchmark::State& state) {
  const auto irSize = static_cast<std::uint32_t>(state.range(0));
  const auto channels = static_cast<std::uint32_t>(state.range(1));
  std::vector<float> ir = RandomSignal(irSize, 2);
  auto convolver = std::make_unique<Convproc>();
  convolver->set_options(Convproc::OPT_VECTOR_MODE | Convproc::OPT_FFTW_MEASURE);
  if (convolver->configure(channels, channels, irSize, Quantum, Quantum, Convproc::MAXPART, 0.0f) != 0) {
    state.SkipWithError("zita-convolver refused the configuration");
    return;
  }
  for (std::uint32_t channel = 0; channel < channels; ++channel)
    convolver->impdata_create(channel, channel, 1, ir.data(), 0, static_cast<std::int32_t>(irSize));
  if (convolver->start_process(0, SCHED_OTHER) != 0) {
    state.SkipWithError("zita-convolver did not start");
    return;
  }
  const std::vector<float> input = RandomSignal(Quantum, 3);
  for (auto _ : state) {
    for (std::uint32_t channel = 0; channel < channels; ++channel)
      std::copy(input.begin(), input.end(), convolver->inpdata(channel));
    // Back to back is faster than real time: wait for the worker threads, or
    // zita-convolver counts the periods as late and stops processing.
    convolver->process(true);
    benchmark::DoNotOptimize(convolver->outdata(0)[0]);
  }
  CountSamples(state, Quantum, static_cast<int>(channels));
  convolver->stop_process();
  constexpr int StopPolls = 100;
  for (int poll = 0; poll < StopPolls && !convolver->check_stop(); ++poll)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The instance is kept to the end of the process: zita-convolver's workers
  // may still touch their levels after reporting them idle, and freeing them
  // then corrupts the heap.
  convolver.release();
}
BENCHMARK(BM_ZitaConvolver)
    ->ArgsProduct({{2048, 16384, 65536}, {1, 2}})
    ->ArgNames({"ir", "channels"})
    ->MeasureProcessCPUTime();

// args: order, inverse
void BM_FftWrapper(benchmark::State& state) {
  const auto order = static_cast<std::uint8_t>(state.range(0));
  const bool inverse = state.range(1) != 0;
  TFftReal2ComplexFftwFloat32 fft(order);
  TAlignedArray<float> time(static_cast<std::size_t>(fft.FFTSize()));
  TAlignedArray<float> spectrum(static_cast<std::size_t>(fft.FFTSize()) + 2);
  std::copy_n(RandomSignal(time.Count(), 5).begin(), time.Count(), time.Data());
  fft.PerformFFT(spectrum.Data(), time.Data());
  for (auto _ : state) {
    if (inverse)
      fft.PerformIFFT(spectrum.Data(), time.Data());
    else
      fft.PerformFFT(spectrum.Data(), time.Data());
    benchmark::ClobberMemory();
  }
}

// The same transforms straight through FFTW with measured plans. The
// inverse destroys its input, so it runs on a fresh copy of the spectrum
// as any caller that keeps its spectrum must.
void BM_FftRawFftw(benchmark::State& state) {
  const int size = 1 << state.range(0);
  const bool inverse = state.range(1) != 0;
  TAlignedArray<float> time(static_cast<std::size_t>(size));
  TAlignedArray<float> spectrum(static_cast<std::size_t>(size) + 2);
  TAlignedArray<float> kept(spectrum.Count());
  auto* bins = reinterpret_cast<fftwf_complex*>(spectrum.Data());
  fftwf_plan plan = inverse ? fftwf_plan_dft_c2r_1d(size, bins, time.Data(), FFTW_MEASURE)
                            : fftwf_plan_dft_r2c_1d(size, time.Data(), bins, FFTW_MEASURE);
  std::copy_n(RandomSignal(time.Count(), 5).begin(), time.Count(), time.Data());
  TFftReal2ComplexFftwFloat32(static_cast<std::uint8_t>(state.range(0))).PerformFFT(kept.Data(), time.Data());
  for (auto _ : state) {
    if (inverse) std::copy_n(kept.Data(), kept.Count(), spectrum.Data());
    fftwf_execute(plan);
    benchmark::ClobberMemory();
  }
  fftwf_destroy_plan(plan);
}

BENCHMARK(BM_FftWrapper)->ArgsProduct({benchmark::CreateDenseRange(8, 13, 1), {0, 1}})->ArgNames({"order", "inverse"});
BENCHMARK(BM_FftRawFftw)->ArgsProduct({benchmark::CreateDenseRange(8, 13, 1), {0, 1}})->ArgNames({"order", "inverse"});

// Opening a later instance, once the process has its plans.
void BM_OpenInstance(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(OpenInstanceMilliseconds() / 1000);
}
BENCHMARK(BM_OpenInstance)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argumentCount, char** arguments) {
  // Before anything else touches FFTW: the first instance pays for the plans.
  const double firstOpen = OpenInstanceMilliseconds();
  const double secondOpen = OpenInstanceMilliseconds();
  char text[64];
  std::snprintf(text, sizeof text, "%.1f ms (then %.1f ms)", firstOpen, secondOpen);
  benchmark::AddCustomContext("first_instance_open", text);
  benchmark::Initialize(&argumentCount, arguments);
  if (benchmark::ReportUnrecognizedArguments(argumentCount, arguments)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
