// SPDX-License-Identifier: GPL-3.0-or-later
// The vector family: every channel, alpha included, is the vector mix
// V(f, b, w) = (f * w + b * (256 - w) + 255) >> 8, without special cases.
// `Lanes` computes it for one pixel widened to 16-bit lanes.
#pragma once

#include "gui/Qor_GuiBlendKernels.h"

template <class Lanes>
struct TVectorFamily {
  static TPixel32 Mix(TPixel32 foreground, TPixel32 background, std::int32_t weight) noexcept {
    return Lanes::Mix(foreground, background, weight);
  }
  static TPixel32 Blend(TPixel32 foreground, TPixel32 background) noexcept {
    return Lanes::Mix(foreground, background, foreground.A);
  }
  static TPixel32 BlendMixed(TPixel32 foreground, TPixel32 background, std::int32_t alpha) noexcept {
    return Lanes::Mix(foreground, background, alpha);
  }
  static TPixel32 Combine(TPixel32 foreground, TPixel32 background, std::int32_t weight) noexcept {
    return Lanes::Mix(foreground, background, weight);
  }

  // Whole rows, where the lanes offer them.
  static void BlendRow(const TPixel32* source, TPixel32* destination, std::int32_t count) noexcept
    requires requires { Lanes::BlendRow(source, destination, count); }
  {
    Lanes::BlendRow(source, destination, count);
  }
  static void MixRow(const TPixel32* source, TPixel32* destination, std::int32_t count, std::int32_t weight) noexcept
    requires requires { Lanes::MixRow(source, destination, count, weight); }
  {
    Lanes::MixRow(source, destination, count, weight);
  }
  static void BlendRun(TPixel32 foreground, TPixel32* row, std::int32_t count) noexcept
    requires requires { Lanes::MixRun(foreground, row, count, foreground.A); }
  {
    Lanes::MixRun(foreground, row, count, foreground.A);
  }
};
