// SPDX-License-Identifier: GPL-3.0-or-later
// SSE2 versions: one pixel in the low four 16-bit lanes of a 128-bit
// register, weights read from the table with aligned 16-byte loads.
#if defined(__SSE2__)

#include <emmintrin.h>

#include "Qor_GuiBlendVector.h"
#include "Qor_GuiBlendVersions.h"

namespace {

struct TSse2Lanes {
  static TPixel32 Mix(TPixel32 foreground, TPixel32 background, std::int32_t weight) noexcept {
    const __m128i zero = _mm_setzero_si128();
    const __m128i front = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(foreground.ARGB())), zero);
    const __m128i back = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(background.ARGB())), zero);
    const __m128i weights = _mm_load_si128(reinterpret_cast<const __m128i*>(AlphaWeightTable[weight].Lanes));
    const __m128i bias = _mm_load_si128(reinterpret_cast<const __m128i*>(RoundingBias->Lanes));
    __m128i sum = _mm_mullo_epi16(_mm_sub_epi16(front, back), weights);
    sum = _mm_add_epi16(_mm_add_epi16(sum, _mm_slli_epi16(back, 8)), bias);
    return TPixel32::FromARGB(static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_srli_epi16(sum, 8), zero))));
  }
};

using TSse2 = TBlendKernels<TVectorFamily<TSse2Lanes>>;

void EndPixelBlendingSse2() noexcept {}

}  // namespace

const TBlendVersions Sse2BlendVersions = {
    TSse2::BlendPixel,   TSse2::BlendPixelInPlace,   TSse2::BlendPixelRun, TSse2::BlendPixelLine,
    TSse2::CombinePixel, TSse2::CombinePixelInPlace, nullptr,              TSse2::CombinePixelLine,
    nullptr,             nullptr,                    nullptr,              EndPixelBlendingSse2,
};

#endif
