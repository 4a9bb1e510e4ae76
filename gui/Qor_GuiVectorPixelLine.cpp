// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Qor_GuiVectorPixelLine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "gui/Qor_GuiBlend.h"
#include "gui/Qor_GuiLineWalk.h"
#include "gui/Qor_GuiPixelMap.h"

namespace {

// Draws a one-pixel-wide line into a pixel map in two ways. The anti-aliased way makes the longer
// axis the major one and lets WuLine walk it, handing weighted pixels to a callback that checks
// the map's bounds and blends. The draft way rounds the end points, clips them to the map and
// blends whole pixels at one opacity. Coordinates are fixed point with 8 fraction bits, so 256 is
// one pixel.
constexpr std::int64_t Half = FixedHalf.Fixed;
constexpr std::int64_t FractionMask = 0xFF;
constexpr std::int64_t FullWeight = 255;

constexpr std::int64_t Frac(std::int64_t fixed) { return fixed & FractionMask; }
// The shift rounds down below zero too and so agrees with Frac: -64 (-0.25) gives cell -1 and
// fraction 192.
constexpr std::int64_t Floor(std::int64_t fixed) { return fixed >> FixedShift; }
constexpr std::int64_t Scale(std::int64_t weight, std::int64_t gap) { return (weight * gap) >> FixedShift; }

// A point of the line along its major and minor axes (fixed point, in 64
// bits so that no coordinate of the 32-bit range overflows).
struct TAxisPoint {
  std::int64_t Major;
  std::int64_t Minor;
};

// Xiaolin Wu's steps along the major axis; `paint(major, minor, weight)`
// gets every pixel with its weight (0 to 255). Steps outside 0 .. extent - 1
// of the major axis are skipped without visiting them, with the minor
// coordinate advanced exactly as the steps would have.
template <class TPaint>
void WuLine(TAxisPoint from, TAxisPoint to, std::int64_t gradient, std::int64_t extent, TPaint paint) {
  // Two neighbouring pixels share the line's width. Between the ends their weights sum to 255:
  // minor 3.25 gives 191 to pixel 3 and 64 to pixel 4.
  const auto paintPair = [&paint](std::int64_t major, std::int64_t minor, std::int64_t near, std::int64_t far) {
    paint(major, Floor(minor), near);
    paint(major, Floor(minor) + 1, far);
  };
  // Start point.
  const std::int64_t startCell = (from.Major + Half) & ~FractionMask;
  std::int64_t minor = from.Minor + ((gradient * (startCell - from.Major)) >> FixedShift);
  // How much of the first cell the line covers: a start at 2.25 lies in the cell that ends at 2.5,
  // and 255 - 192 = 63 is about a quarter.
  const std::int64_t startGap = FullWeight - Frac(from.Major + Half);
  const std::int64_t first = Floor(startCell);
  if (first >= 0 && first < extent)
    paintPair(first, minor, Scale(FullWeight - Frac(minor), startGap), Scale(Frac(minor), startGap));
  minor += gradient;
  const std::int64_t last = Floor((to.Major + Half) & ~FractionMask);

  // The steps between, limited to the map.
  const std::int64_t begin = std::max(first + 1, std::int64_t{0});
  const std::int64_t end = std::min(last, extent);
  for (std::int64_t major = begin; major < end; ++major) {
    // Minor already stands at first + 1, hence the - 1: with first = -1000, the step at 0 adds 999
    // gradients.
    const std::int64_t stepMinor = minor + (major - first - 1) * gradient;
    paintPair(major, stepMinor, FullWeight - Frac(stepMinor), Frac(stepMinor));
  }
  // Brings minor to the last cell: with first 2 and last 5 it stood at 3 and needs two more
  // gradients.
  minor += std::max<std::int64_t>(last - first - 1, 0) * gradient;

  // End point.
  const std::int64_t endGap = Frac(to.Major + Half);
  if (last >= 0 && last < extent)
    paintPair(last, minor, Scale(FullWeight - Frac(minor), endGap), Scale(Frac(minor), endGap));
}

}  // namespace

// The shape must be a TGuiLine, because GeometricShape() casts to that type without a check.
TGuiPixelThinLine::TGuiPixelThinLine() : TCustomGuiPixelSimplePrimitive(std::make_unique<TGuiLine>()) {}

void TGuiPixelThinLine::DoDraw(TGuiCustomPixelMap& pixelMap) {
  const TGuiLine& line = GeometricShape();
  TAxisPoint a{line.XA().Fixed, line.YA().Fixed}, b{line.XB().Fixed, line.YB().Fixed};
  const std::int64_t deltaX = b.Major - a.Major, deltaY = b.Minor - a.Minor;
  if (deltaX == 0 && deltaY == 0) return;

  const TPixel32 color = ColorToPixel32(Color());
  const std::int64_t alpha = Alpha();
  const std::int32_t width = pixelMap.Width(), height = pixelMap.Height();
  const auto paintPixel = [&pixelMap, color, alpha, width, height](std::int64_t x, std::int64_t y, std::int64_t weight) {
    // WuLine limits the major axis only, so the minor one is tested here, before the casts to 32
    // bits.
    if (x < 0 || x >= width || y < 0 || y >= height) return;
    TPixel32 covered = color;
    // At most (255 * 255 + 128) >> 8 = 254, which fits the byte.
    covered.A = static_cast<std::uint8_t>((weight * alpha + 128) >> 8);
    BlendPixelInPlace(covered, pixelMap.PixelPointer(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)));
  };
  TPixelBlendingScope blending;
  // The larger delta becomes the divisor, so it is not 0 once coinciding ends are gone, and the
  // gradient stays within -256 to 256.
  const bool steep = std::abs(deltaX) < std::abs(deltaY);
  if (steep) {
    // Rows are the major axis.
    TAxisPoint from{a.Minor, a.Major}, to{b.Minor, b.Major};
    if (to.Major < from.Major) std::swap(from, to);
    // Swapping the ends would flip both deltas' signs, so the quotient of the unswapped ones still
    // holds.
    const std::int64_t gradient = (deltaX << FixedShift) / deltaY;
    WuLine(from, to, gradient, height,
           [&](std::int64_t row, std::int64_t column, std::int64_t weight) { paintPixel(column, row, weight); });
  } else {
    if (b.Major < a.Major) std::swap(a, b);
    const std::int64_t gradient = (deltaY << FixedShift) / deltaX;
    WuLine(a, b, gradient, width,
           [&](std::int64_t column, std::int64_t row, std::int64_t weight) { paintPixel(column, row, weight); });
  }
}

void TGuiPixelThinLine::DoDrawDraft(TGuiCustomPixelMap& pixelMap) {
  const TGuiLine& line = GeometricShape();
  std::int64_t x1 = FixedToIntegerRound(line.XA()), y1 = FixedToIntegerRound(line.YA());
  std::int64_t x2 = FixedToIntegerRound(line.XB()), y2 = FixedToIntegerRound(line.YB());
  const std::int64_t width = pixelMap.Width(), height = pixelMap.Height();
  // An empty map would give std::clamp an upper bound of -1, below its lower one.
  if (width == 0 || height == 0) return;
  TPixel32 color = ColorToPixel32(Color());
  color.A = Alpha();
  // From here x1 is the left end, which the run length and the clipping at both sides rely on.
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  TPixelBlendingScope blending;
  const auto blendAt = [&pixelMap, color](std::int64_t x, std::int64_t y) {
    BlendPixelInPlace(color, pixelMap.PixelPointer(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)));
  };

  // Lines entirely outside the map draw nothing (clamping would move them onto its edge).
  if (y1 == y2) {
    if (y1 < 0 || y1 >= height || x2 < 0 || x1 >= width) return;
    x1 = std::clamp<std::int64_t>(x1, 0, width - 1);
    x2 = std::clamp<std::int64_t>(x2, 0, width - 1);
    if (x1 == x2) return blendAt(x1, y1);
    return BlendPixelRun(color, pixelMap.PixelPointer(static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y1)),
                         static_cast<std::int32_t>(x2 - x1));
  }
  if (x1 == x2) {
    const std::int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
    if (x1 < 0 || x1 >= width || bottom < 0 || top >= height) return;
    y1 = std::clamp<std::int64_t>(y1, 0, height - 1);
    y2 = std::clamp<std::int64_t>(y2, 0, height - 1);
    if (y1 == y2) return blendAt(x1, y1);
    return pixelMap.VerticalLine(static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y1),
                                 static_cast<std::int32_t>(y2), color);
  }

  if (x2 < 0 || x1 >= width) return;
  const auto rnd = [](double value) { return static_cast<std::int64_t>(std::nearbyint(value)); };
  double deltaX = static_cast<double>(x2 - x1), deltaY = static_cast<double>(y2 - y1);
  if (x1 < 0) {
    // Follows the slope to column 0: from (-4, 0) to (4, 8) the row becomes 4 / 8 * 8 + 0 = 4.
    y1 = rnd(-x1 / deltaX * deltaY + y1);
    x1 = 0;
  }
  if (x2 >= width) {
    y2 = rnd((width - 1 - x2) / deltaX * deltaY + y2);
    x2 = width - 1;
  }
  deltaX = static_cast<double>(x2 - x1);
  deltaY = static_cast<double>(y2 - y1);
  if ((y1 < 0 && y2 < 0) || (y1 >= height && y2 >= height)) return;
  std::int64_t stepX = x2 - x1, stepY = y2 - y1;
  // Rounding can make a clipped delta 0; then there is nothing to divide by
  // and the row needs no clipping.
  if (stepY != 0) {
    if (y1 < 0) {
      // The deltas keep the slope from before this row clipping. With height 5, (0, -2) to (8, 6)
      // first starts at (2, 0); the lower end then gives stepX = 6 - 2 = 4 and stepY = 4.
      x1 = rnd(-y1 / deltaY * deltaX + x1);
      y1 = 0;
    } else if (y1 >= height) {
      x1 = rnd((height - 1 - y1) / deltaY * deltaX + x1);
      y1 = height - 1;
    }
    stepX = x2 - x1;
    stepY = y2 - y1;
    if (y2 < 0) {
      stepX = rnd(-y2 / deltaY * deltaX + x2) - x1;
      stepY = -y1;
    } else if (y2 >= height) {
      stepX = rnd((height - 1 - y2) / deltaY * deltaX + x2) - x1;
      stepY = height - 1 - y1;
    }
  }
  // Rounding may still put a pixel just outside: it is skipped.
  WalkLine(static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y1), stepX, stepY,
           [&](std::int32_t x, std::int32_t y) {
             if (x >= 0 && x < width && y >= 0 && y < height) blendAt(x, y);
           });
}

void DrawAntiAliasedLine(TGuiCustomPixelMap& pixelMap, float xa, float ya, float xb, float yb, TColor color,
                         std::uint8_t alpha) {
  // Opacity starts at 0, so without SetAlpha the line would stay invisible.
  TGuiPixelThinLine line;
  line.SetColor(color);
  line.SetAlpha(alpha);
  TGuiLine& shape = line.GeometricShape();
  shape.SetXA(FixedFromSingle(xa));
  shape.SetYA(FixedFromSingle(ya));
  shape.SetXB(FixedFromSingle(xb));
  shape.SetYB(FixedFromSingle(yb));
  line.Draw()(pixelMap);
}
