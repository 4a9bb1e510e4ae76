// SPDX-License-Identifier: GPL-3.0-or-later
// The kernel structure shared by every version. A family supplies its own
// arithmetic:
//   Blend(F, B)              the BlendPixel result
//   BlendMixed(F, B, alpha)  the in-place blend for 0 < alpha < 255
//   Combine(F, B, W)         the CombinePixel result
//   Mix(F, B, W)             the plain weighted mix (0 < W < 255 here)
// and may supply whole-row versions with the same results:
//   BlendRow(source, destination, count)        BlendPixelLine
//   MixRow(source, destination, count, W)       CombinePixelLine, 0 < W < 255
//   BlendRun(F, row, count)                     BlendPixelRun, 0 < alpha < 255
#pragma once

#include <algorithm>
#include <cstdint>

#include "gui/Qor_GuiBlend.h"

inline constexpr std::uint8_t TransparentAlpha = 0;
inline constexpr std::uint8_t OpaqueAlpha = 255;
inline constexpr std::int32_t FullWeight = 255;

template <class Family>
struct TBlendKernels {
  static TPixel32 BlendPixel(TPixel32 foreground, TPixel32 background) noexcept {
    return Family::Blend(foreground, background);
  }

  static void BlendPixelInPlace(TPixel32 foreground, TPixel32* background) noexcept {
    if (foreground.A == TransparentAlpha) return;
    *background = foreground.A == OpaqueAlpha ? foreground : Family::BlendMixed(foreground, *background, foreground.A);
  }

  static void BlendPixelRun(TPixel32 foreground, TPixel32* row, std::int32_t count) noexcept {
    if (count <= 0 || foreground.A == TransparentAlpha) return;
    if (foreground.A == OpaqueAlpha) {
      std::fill_n(row, count, foreground);
      return;
    }
    if constexpr (requires { Family::BlendRun(foreground, row, count); }) {
      Family::BlendRun(foreground, row, count);
    } else {
      for (std::int32_t index = 0; index < count; ++index)
        row[index] = Family::BlendMixed(foreground, row[index], foreground.A);
    }
  }

  static void BlendPixelLine(const TPixel32* source, TPixel32* destination, std::int32_t count) noexcept {
    if constexpr (requires { Family::BlendRow(source, destination, count); }) {
      if (count > 0) Family::BlendRow(source, destination, count);
    } else {
      for (std::int32_t index = 0; index < count; ++index) BlendPixelInPlace(source[index], &destination[index]);
    }
  }

  static TPixel32 CombinePixel(TPixel32 foreground, TPixel32 background, std::int32_t weight) noexcept {
    return Family::Combine(foreground, background, weight);
  }

  static void CombinePixelInPlace(TPixel32 foreground, TPixel32* background, std::int32_t weight) noexcept {
    if (weight == 0) return;
    *background = weight == FullWeight ? foreground : Family::Mix(foreground, *background, weight);
  }

  static void CombinePixelLine(const TPixel32* source, TPixel32* destination, std::int32_t count,
                               std::int32_t weight) noexcept {
    if (count <= 0 || weight == 0) return;
    if (weight == FullWeight) {
      std::copy_n(source, count, destination);
      return;
    }
    if constexpr (requires { Family::MixRow(source, destination, count, weight); }) {
      Family::MixRow(source, destination, count, weight);
    } else {
      for (std::int32_t index = 0; index < count; ++index)
        destination[index] = Family::Mix(source[index], destination[index], weight);
    }
  }
};
