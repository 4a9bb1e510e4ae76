// SPDX-License-Identifier: GPL-3.0-or-later
// Where a source raster placed at (X, Y) meets a destination raster, and
// the storage moves shared by every memory-backed map.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

struct TMapPlacement {
  std::int32_t DestinationX = 0;
  std::int32_t DestinationY = 0;
  std::int32_t SourceX = 0;
  std::int32_t SourceY = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;

  bool IsEmpty() const { return Width <= 0 || Height <= 0; }
};

// The destination columns max(X, 0) .. min(width, X + source width, right) - 1,
// rows likewise; computed in 64 bits so no placement can overflow.
inline TMapPlacement ClipPlacement(std::int32_t destinationWidth, std::int32_t destinationHeight,
                                   std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t x,
                                   std::int32_t y, std::int32_t right = std::numeric_limits<std::int32_t>::max(),
                                   std::int32_t bottom = std::numeric_limits<std::int32_t>::max()) {
  const std::int64_t left = std::max<std::int64_t>(x, 0);
  const std::int64_t top = std::max<std::int64_t>(y, 0);
  const std::int64_t end = std::min<std::int64_t>({destinationWidth, std::int64_t{x} + sourceWidth, right});
  const std::int64_t last = std::min<std::int64_t>({destinationHeight, std::int64_t{y} + sourceHeight, bottom});
  if (end <= left || last <= top) return {};
  return {static_cast<std::int32_t>(left),     static_cast<std::int32_t>(top),
          static_cast<std::int32_t>(left - x), static_cast<std::int32_t>(top - y),
          static_cast<std::int32_t>(end - left), static_cast<std::int32_t>(last - top)};
}

// The top-left min(old, new) part of a `width` x `height` block, copied to a
// block of `newWidth` columns.
template <class T>
void CopyOverlap(const T* source, std::int32_t width, std::int32_t height, T* destination, std::int32_t newWidth,
                 std::int32_t newHeight) {
  const std::int32_t columns = std::min(width, newWidth);
  for (std::int32_t y = 0; y < std::min(height, newHeight); ++y)
    std::copy_n(source + std::int64_t{y} * width, columns, destination + std::int64_t{y} * newWidth);
}

// A quarter turn of a `width` x `height` block into a `height` x `width` one.
template <class T>
void TurnBlock(const T* source, std::int32_t width, std::int32_t height, T* destination, bool counterClockwise) {
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      const std::int64_t column = counterClockwise ? y : height - 1 - y;
      const std::int64_t row = counterClockwise ? width - 1 - x : x;
      destination[row * height + column] = source[std::int64_t{y} * width + x];
    }
}
