// SPDX-License-Identifier: GPL-3.0-or-later
// The pixels of a one-pixel line: n = the larger absolute delta pixels from
// the start, start included, end excluded, stepping straight along the major
// axis or diagonally by an error term.
#pragma once

#include <cstdint>
#include <cstdlib>

template <class TVisit>
void WalkLine(std::int32_t x, std::int32_t y, std::int64_t deltaX, std::int64_t deltaY, TVisit visit) {
  const std::int32_t stepX = deltaX > 0 ? 1 : deltaX < 0 ? -1 : 0;
  const std::int32_t stepY = deltaY > 0 ? 1 : deltaY < 0 ? -1 : 0;
  const std::int64_t lengthX = std::abs(deltaX);
  const std::int64_t lengthY = std::abs(deltaY);
  const bool majorX = lengthX > lengthY;
  const std::int64_t count = majorX ? lengthX : lengthY;
  const std::int64_t minor = majorX ? lengthY : lengthX;
  if (count == 0) return;

  std::int64_t error = count >> 1;
  visit(x, y);
  for (std::int64_t step = 1; step < count; ++step) {
    error -= minor;
    if (error < 0) {
      error += count;
      x += stepX;
      y += stepY;
    } else if (majorX) {
      x += stepX;
    } else {
      y += stepY;
    }
    visit(x, y);
  }
}
