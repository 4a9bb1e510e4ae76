// SPDX-License-Identifier: GPL-3.0-or-later
// MMX versions: one pixel in four 16-bit lanes of a 64-bit register.
#if defined(__SSE2__)

#include <mmintrin.h>

#include "gui/Qor_GuiBlendVector.h"
#include "gui/Qor_GuiBlendVersions.h"

namespace {

// Mixes pixels on 64-bit MMX registers, one pixel per call. TVectorFamily routes both blending and
// combining to the single Mix here, and TBlendKernels builds the pointer and line forms on top.
// The kernels leave the MMX state active, so a batch must finish with EndPixelBlending before x87
// code runs.
struct TMmxLanes {
  static TPixel32 Mix(TPixel32 foreground, TPixel32 background, std::int32_t weight) noexcept {
    const __m64 zero = _mm_setzero_si64();
    const __m64 front = _mm_unpacklo_pi8(_mm_cvtsi32_si64(static_cast<int>(foreground.ARGB())), zero);
    const __m64 back = _mm_unpacklo_pi8(_mm_cvtsi32_si64(static_cast<int>(background.ARGB())), zero);
    const __m64 weights = *reinterpret_cast<const __m64*>(AlphaWeightTable[weight].Lanes);
    const __m64 bias = *reinterpret_cast<const __m64*>(RoundingBias->Lanes);
    // Lanes may wrap modulo 65536 on the way, yet the total fits: front 100, back 200, weight 128
    // and bias 255 give -12800 + 51200 + 255 = 38655, and >> 8 leaves 150.
    __m64 sum = _mm_mullo_pi16(_mm_sub_pi16(front, back), weights);
    sum = _mm_add_pi16(_mm_add_pi16(sum, _mm_slli_pi16(back, 8)), bias);
    return TPixel32::FromARGB(static_cast<std::uint32_t>(_mm_cvtsi64_si32(_mm_packs_pu16(_mm_srli_pi16(sum, 8), zero))));
  }
};

using TMmx = TBlendKernels<TVectorFamily<TMmxLanes>>;

// Leaves the multimedia state so that floating-point code can run.
void EndPixelBlendingMmx() noexcept { _mm_empty(); }

}  // namespace

// TMmxLanes has no MixRun, so the blend run stays null.
const TBlendVersions MmxBlendVersions = {
    TMmx::BlendPixel,   TMmx::BlendPixelInPlace,   nullptr, TMmx::BlendPixelLine,
    TMmx::CombinePixel, TMmx::CombinePixelInPlace, nullptr, TMmx::CombinePixelLine,
    nullptr,            nullptr,                   nullptr, EndPixelBlendingMmx,
};

#endif
