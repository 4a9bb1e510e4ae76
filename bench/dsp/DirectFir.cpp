// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/dsp/DirectFir.h"

#include <algorithm>
#include <cstring>

namespace {

// Tap by tap over the whole block: every output keeps its own running sum,
// so the loop vectorises without reordering any addition.
[[gnu::always_inline]] inline void Convolve(const float* __restrict taps, std::size_t tapCount,
                                            const float* __restrict history, float* __restrict output,
                                            std::size_t count) {
  std::fill_n(output, count, 0.0f);
  for (std::size_t tap = 0; tap < tapCount; ++tap) {
    const float weight = taps[tap];
    // Tap 0 weighs the newest samples and the last tap the oldest: with 3 taps, tap 0 reads from
    // history[2], where the block starts, and tap 2 from history[0], two samples earlier.
    const float* delayed = history + (tapCount - 1 - tap);
    for (std::size_t index = 0; index < count; ++index) output[index] += weight * delayed[index];
  }
}

void ConvolveBaseline(const float* taps, std::size_t tapCount, const float* history, float* output, std::size_t count) {
  Convolve(taps, tapCount, history, output, count);
}

// Inlining compiles the shared loop again here with AVX2 and FMA instructions, so this may run
// only where FUseAvx2 is set.
[[gnu::target("avx2,fma")]] void ConvolveAvx2(const float* taps, std::size_t tapCount, const float* history,
                                               float* output, std::size_t count) {
  Convolve(taps, tapCount, history, output, count);
}

}  // namespace

// Needs at least one tap. The zeroed history makes the first block follow silence.
TDirectFir::TDirectFir(const std::vector<float>& taps, std::size_t maximumBlock)
    : FTaps(taps),
      FHistory(taps.size() - 1 + maximumBlock, 0.0f),
      FUseAvx2(__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {}

void TDirectFir::Process(const float* input, float* output, std::size_t count) {
  const std::size_t older = FTaps.size() - 1;
  // count must not exceed maximumBlock, or this writes past the history. Copying first also lets
  // output be the same buffer as input.
  std::memcpy(FHistory.data() + older, input, count * sizeof(float));
  (FUseAvx2 ? ConvolveAvx2 : ConvolveBaseline)(FTaps.data(), FTaps.size(), FHistory.data(), output, count);
  // Keeps the newest older samples for the next call, so it must follow the convolution. The
  // ranges overlap when count is below older, hence memmove.
  std::memmove(FHistory.data(), FHistory.data() + count, older * sizeof(float));
}
