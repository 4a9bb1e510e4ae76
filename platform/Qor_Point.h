// SPDX-License-Identifier: GPL-3.0-or-later
// A position in pixels: screen or client coordinates, y growing downwards.
#pragma once

#include <cstdint>

struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};
