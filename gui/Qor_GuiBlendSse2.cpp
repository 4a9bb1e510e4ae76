// SPDX-License-Identifier: GPL-3.0-or-later
// SSE2 versions: pixels widened to 16-bit lanes of a 128-bit register (two
// at a time in the row kernels), weights read from the table with aligned
// 16-byte loads.
#if defined(__SSE2__)

#include <emmintrin.h>

#include "gui/Qor_GuiBlendVector.h"
#include "gui/Qor_GuiBlendVersions.h"

namespace {

// Two pixels at a time in eight 16-bit lanes; the vector mix of every lane.
__m128i MixLanes(__m128i front, __m128i back, __m128i weights) noexcept {
  const __m128i bias = _mm_load_si128(reinterpret_cast<const __m128i*>(RoundingBias->Lanes));
  const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(front, back), weights),
                                                  _mm_slli_epi16(back, 8)),
                                    bias);
  return _mm_srli_epi16(sum, 8);
}

__m128i Weights(std::int32_t weight) noexcept {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(AlphaWeightTable[weight].Lanes));
}

// The low two pixels at `pixels`, widened to eight lanes.
__m128i LoadPair(const TPixel32* pixels) noexcept {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels)), _mm_setzero_si128());
}
void StorePair(TPixel32* pixels, __m128i lanes) noexcept {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels), _mm_packus_epi16(lanes, _mm_setzero_si128()));
}

__m128i WidenOne(TPixel32 pixel) noexcept {
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixel.ARGB())), _mm_setzero_si128());
}

struct TSse2Lanes {
  static TPixel32 Mix(TPixel32 foreground, TPixel32 background, std::int32_t weight) noexcept {
    const __m128i mixed = MixLanes(WidenOne(foreground), WidenOne(background), Weights(weight));
    return TPixel32::FromARGB(
        static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, _mm_setzero_si128()))));
  }

  // A weight of 0 mixes to the background exactly, so only opaque source
  // pixels need a store of their own.
  static void BlendRow(const TPixel32* source, TPixel32* destination, std::int32_t count) noexcept {
    std::int32_t index = 0;
    for (; index + 2 <= count; index += 2) {
      const std::uint8_t first = source[index].A, second = source[index + 1].A;
      if ((first | second) == TransparentAlpha) continue;
      const __m128i weights = _mm_unpacklo_epi64(Weights(first), Weights(second));
      StorePair(destination + index, MixLanes(LoadPair(source + index), LoadPair(destination + index), weights));
      if (first == OpaqueAlpha) destination[index] = source[index];
      if (second == OpaqueAlpha) destination[index + 1] = source[index + 1];
    }
    if (index < count && source[index].A != TransparentAlpha)
      destination[index] = source[index].A == OpaqueAlpha ? source[index] : Mix(source[index], destination[index], source[index].A);
  }

  static void MixRow(const TPixel32* source, TPixel32* destination, std::int32_t count, std::int32_t weight) noexcept {
    const __m128i weights = Weights(weight);
    std::int32_t index = 0;
    for (; index + 2 <= count; index += 2)
      StorePair(destination + index, MixLanes(LoadPair(source + index), LoadPair(destination + index), weights));
    if (index < count) destination[index] = Mix(source[index], destination[index], weight);
  }

  static void MixRun(TPixel32 foreground, TPixel32* row, std::int32_t count, std::int32_t weight) noexcept {
    const __m128i weights = Weights(weight);
    const __m128i front = _mm_unpacklo_epi64(WidenOne(foreground), WidenOne(foreground));
    std::int32_t index = 0;
    for (; index + 2 <= count; index += 2) StorePair(row + index, MixLanes(front, LoadPair(row + index), weights));
    if (index < count) row[index] = Mix(foreground, row[index], weight);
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
