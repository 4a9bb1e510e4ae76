// SPDX-License-Identifier: GPL-3.0-or-later
// Portable versions: blue/red and green/alpha are mixed as two 16-bit lanes
// of one 32-bit word each, T(c, w) = (c * w + 128) >> 8 per lane.
#include "gui/Qor_GuiBlendKernels.h"
#include "gui/Qor_GuiBlendVersions.h"

namespace {

// Blends, combines and merges 32-bit pixels with plain integer arithmetic. A pixel is split into
// two words of two channels, each word is weighted with one multiplication, and Join puts the
// channels back in place. TPortableFamily picks the shortcuts and the resulting alpha,
// TBlendKernels derives the table's kernels from it, and the merge functions handle backgrounds
// with their own alpha. This table fills every member, unlike the MMX and SSE2 ones.
constexpr std::uint32_t EvenLanesMask = 0x00FF00FF;  // blue and red
constexpr std::uint32_t OddLanesMask = 0xFF00FF00;   // green and alpha
constexpr std::uint32_t LaneRoundingBias = 0x00800080;

constexpr std::uint32_t WeightLanes(std::uint32_t lanes, std::uint32_t weight) noexcept {
  // With channels and weight up to 255 a lane reaches at most 255 * 255 + 128 = 65153, so nothing
  // carries into the upper lane. The mask then removes the upper lane's low bits, which the shift
  // moved into the lower lane.
  return ((lanes * weight + LaneRoundingBias) >> 8) & EvenLanesMask;
}

// T(c, w) of blue and red, and of green and alpha.
struct TWeightedLanes {
  std::uint32_t Even;
  std::uint32_t Odd;
};

constexpr TWeightedLanes Weighted(TPixel32 pixel, std::uint32_t weight) noexcept {
  const std::uint32_t word = pixel.ARGB();
  // Green and alpha are shifted down first to leave room for their products; Join shifts them back
  // up.
  return {WeightLanes(word & EvenLanesMask, weight), WeightLanes((word >> 8) & EvenLanesMask, weight)};
}

// The sum of two weighted pixels; no lane exceeds 255.
constexpr TPixel32 Join(TWeightedLanes front, TWeightedLanes back) noexcept {
  return TPixel32::FromARGB((front.Even + back.Even) | ((front.Odd + back.Odd) << 8 & OddLanesMask));
}

// T(F, w) + T(B, 255 - w) in all four channels.
constexpr TPixel32 PortableMix(TPixel32 foreground, TPixel32 background, std::uint32_t weight) noexcept {
  return Join(Weighted(foreground, weight), Weighted(background, FullWeight - weight));
}

// Takes the pixel by value, so the caller's copy keeps its alpha.
constexpr TPixel32 WithOpaqueAlpha(TPixel32 pixel) noexcept {
  pixel.A = OpaqueAlpha;
  return pixel;
}

struct TPortableFamily {
  static TPixel32 Mix(TPixel32 foreground, TPixel32 background, std::int32_t weight) noexcept {
    return PortableMix(foreground, background, static_cast<std::uint32_t>(weight));
  }
  static TPixel32 Blend(TPixel32 foreground, TPixel32 background) noexcept {
    // The shortcut keeps opaque pixels exact: the formula alone would turn 200 into (200 * 255 +
    // 128) >> 8 = 199.
    if (foreground.A == OpaqueAlpha) return foreground;
    if (foreground.A == TransparentAlpha) return WithOpaqueAlpha(background);
    return WithOpaqueAlpha(PortableMix(foreground, background, foreground.A));
  }
  static TPixel32 BlendMixed(TPixel32 foreground, TPixel32 background, std::int32_t alpha) noexcept {
    return WithOpaqueAlpha(Mix(foreground, background, alpha));
  }
  static TPixel32 Combine(TPixel32 foreground, TPixel32 background, std::int32_t weight) noexcept {
    // Both end weights return a pixel untouched, alpha included. In between, alpha is mixed like a
    // colour, whereas Blend forces it opaque.
    if (weight == 0) return background;
    if (weight == FullWeight) return foreground;
    return Mix(foreground, background, weight);
  }
  // The foreground's weighted terms once for the whole run.
  static void BlendRun(TPixel32 foreground, TPixel32* row, std::int32_t count) noexcept {
    const TWeightedLanes front = Weighted(foreground, foreground.A);
    const std::uint32_t inverse = FullWeight - foreground.A;
    for (std::int32_t index = 0; index < count; ++index)
      row[index] = WithOpaqueAlpha(Join(front, Weighted(row[index], inverse)));
  }
};

using TPortable = TBlendKernels<TPortableFamily>;

void CombinePixelRunPortable(TPixel32 foreground, TPixel32* row, std::int32_t count, std::int32_t weight) noexcept {
  // Goes through the unqualified CombinePixelInPlace, not TPortable's own member.
  for (std::int32_t index = 0; index < count; ++index) CombinePixelInPlace(foreground, &row[index], weight);
}

// Composes F over a background that has alpha of its own.
TPixel32 MergePixelPortable(TPixel32 foreground, TPixel32 background) noexcept {
  constexpr std::uint32_t FullSquare = 255 * 255;
  if (foreground.A == OpaqueAlpha) return foreground;
  if (foreground.A == TransparentAlpha) return background;
  if (background.A == TransparentAlpha) return foreground;
  if (background.A == OpaqueAlpha) return BlendPixel(foreground, background);

  // Both alphas now lie in 1..254, so coverage is not zero and can divide. It is the joint opacity
  // scaled by 255 * 255: alphas 128 and 128 give 65025 - 127 * 127 = 48896, stored as alpha 191.
  const std::uint32_t coverage = FullSquare - (255u - foreground.A) * (255u - background.A);
  // The foreground's part of that opacity, at most 255 because coverage is at least 255 *
  // foreground.A. In the same example it is 128 * 65025 / 48896 = 170.
  const std::uint32_t share = foreground.A * FullSquare / coverage;
  const auto channel = [share](std::uint8_t front, std::uint8_t back) {
    return static_cast<std::uint8_t>((((front + 255u - back) * share + 127u) >> 8) + back + 1u - share);
  };
  return {channel(foreground.B, background.B), channel(foreground.G, background.G),
          channel(foreground.R, background.R), static_cast<std::uint8_t>((coverage + 128u) >> 8)};
}

void MergePixelInPlacePortable(TPixel32 foreground, TPixel32* background) noexcept {
  *background = MergePixel(foreground, *background);
}

void MergePixelLinePortable(const TPixel32* source, TPixel32* destination, std::int32_t count) noexcept {
  for (std::int32_t index = 0; index < count; ++index) destination[index] = MergePixel(source[index], destination[index]);
}

void EndPixelBlendingPortable() noexcept {}

}  // namespace

// Entries are matched to TBlendVersions by position. BlendPixel and MergePixel share a type, as do
// their in-place and line forms, so swapped entries would still compile.
const TBlendVersions PortableBlendVersions = {
    TPortable::BlendPixel,   TPortable::BlendPixelInPlace,   TPortable::BlendPixelRun, TPortable::BlendPixelLine,
    TPortable::CombinePixel, TPortable::CombinePixelInPlace, CombinePixelRunPortable,  TPortable::CombinePixelLine,
    MergePixelPortable,      MergePixelInPlacePortable,      MergePixelLinePortable,   EndPixelBlendingPortable,
};
