// SPDX-License-Identifier: GPL-3.0-or-later
// The raster toolkit's value types: pixels, colours and rectangles.
#pragma once

#include <bit>
#include <cstdint>

// One pixel, straight (not premultiplied) colour: bytes blue, green, red,
// alpha in memory, i.e. 0xAARRGGBB as a little-endian word.
struct TPixel32 {
  std::uint8_t B = 0;
  std::uint8_t G = 0;
  std::uint8_t R = 0;
  std::uint8_t A = 0;

  static constexpr TPixel32 FromARGB(std::uint32_t argb) noexcept {
    return {static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 8),
            static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 24)};
  }
  constexpr std::uint32_t ARGB() const noexcept {
    return static_cast<std::uint32_t>(A) << 24 | static_cast<std::uint32_t>(R) << 16 |
           static_cast<std::uint32_t>(G) << 8 | B;
  }
  friend constexpr bool operator==(const TPixel32&, const TPixel32&) = default;
};
static_assert(sizeof(TPixel32) == 4 && alignof(TPixel32) == 1);
static_assert(std::endian::native == std::endian::little, "pixel words assume a little-endian machine");

inline constexpr std::uint32_t OpaqueAlphaMask = 0xFF000000u;

// A platform colour: 0x00BBGGRR, or a negative value naming a system colour
// by its low byte.
using TColor = std::int32_t;

// Half-open rectangle: Left <= x < Right, Top <= y < Bottom.
struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

TPixel32 ColorToPixel32(TColor color) noexcept;
