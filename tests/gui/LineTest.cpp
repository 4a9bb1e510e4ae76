// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed-point arithmetic and the thin line, anti-aliased and draft.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "gui/Qor_GuiBlend.h"
#include "gui/Qor_GuiFixedPoint.h"
#include "gui/Qor_GuiPixelMap.h"
#include "gui/Qor_GuiVectorPixelLine.h"

namespace {

// The cast truncates toward zero, so 6.3 becomes 1612, which is 6 + 76 / 256. The value times 256
// must fit 32 bits, which limits coordinates to just under 8388608 either way.
constexpr TFixed24Dot8Point Fixed(double value) { return {static_cast<std::int32_t>(value * 256)}; }

TEST(FixedPoint, OperationsRoundAndTruncateAsDefined) {
  // The 24 integer bits 0x123456 are seen in two parts, the lowest byte through Low and the upper
  // sixteen bits through High.
  const TFixed24Dot8Point views{0x12345678};
  EXPECT_EQ(views.Frac(), 0x78);
  EXPECT_EQ(views.Low(), 0x56);
  EXPECT_EQ(views.High(), 0x1234);

  EXPECT_EQ(FixedFromInteger(-3).Fixed, -768);
  EXPECT_EQ(FixedFromSingle(1.0f / 512).Fixed, 0);  // 0.5 to the even neighbour
  EXPECT_EQ(FixedFromSingle(3.0f / 512).Fixed, 2);
  EXPECT_EQ(FixedFromSingle(-2.5f).Fixed, -640);
  struct TRounding {
    std::int32_t Fixed, ToIntegerRound, Floor, Round;
  };
  // The columns keep three rules apart. The Round results equal (Fixed + 127) >> 8: 128 gives 255
  // >> 8 = 0 and 129 gives 256 >> 8 = 1, so an exact half goes down, also for negative values.
  const TRounding roundings[] = {
      {128, 0, 0, 0},      // 0.5: even neighbour / floor / halves downwards
      {384, 2, 1, 1},      // 1.5
      {129, 1, 0, 1},      // just above a half
      {-128, 0, -1, -1},   // -0.5
      {-384, -2, -2, -2},  // -1.5
      {-1, 0, -1, 0},
  };
  for (const TRounding& test : roundings) {
    EXPECT_EQ(FixedToIntegerRound({test.Fixed}), test.ToIntegerRound) << test.Fixed;
    EXPECT_EQ(FixedFloor({test.Fixed}), test.Floor) << test.Fixed;
    EXPECT_EQ(FixedRound({test.Fixed}), test.Round) << test.Fixed;
  }
  EXPECT_EQ(FixedMul(Fixed(1.5), Fixed(-2.0)).Fixed, Fixed(-3.0).Fixed);
  EXPECT_EQ(FixedMul({-1}, {1}).Fixed, -1);  // the shift keeps the sign: floor
  EXPECT_EQ(FixedDiv(Fixed(-1.0), Fixed(2.0)).Fixed, -128);
  // -1 * 256 / 512 is -0.5, which becomes 0 here, whereas the multiplication above takes its
  // negative fraction down to -1.
  EXPECT_EQ(FixedDiv({-1}, Fixed(2.0)).Fixed, 0);  // truncated toward zero
  // Division by zero is defined to give 0 and must not trap.
  EXPECT_EQ(FixedDiv(Fixed(1.0), {0}).Fixed, 0);
  // Addition wraps around at the end of the 32-bit range; it neither saturates nor widens.
  EXPECT_EQ(FixedAdd({std::numeric_limits<std::int32_t>::max()}, {1}).Fixed, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(FixedSub(Fixed(1.0), FixedHalf).Fixed, 128);
}

constexpr TPixel32 Background = {40, 80, 120, 255};
// A TColor holds red in its lowest byte, while the pixel above lists blue first. ColorToPixel32
// bridges the two orders, so the numbers must not be copied across directly.
constexpr TColor LineColor = 0x0000FF;  // red

class ThinLine : public testing::Test {
 protected:
  ThinLine() : FMap(16, 12) { FMap.Clear(Background); }

  // Each call builds a fresh line, so no colour, alpha or end point carries over. DrawDraft and
  // Draw both return something callable, which is then run on FMap. The map is not cleared here;
  // tests that draw repeatedly must do that themselves.
  void Draw(double xa, double ya, double xb, double yb, std::uint8_t alpha = 255, bool draft = false) {
    TGuiPixelThinLine line;
    line.SetColor(LineColor);
    line.SetAlpha(alpha);
    line.GeometricShape().SetXA(Fixed(xa));
    line.GeometricShape().SetYA(Fixed(ya));
    line.GeometricShape().SetXB(Fixed(xb));
    line.GeometricShape().SetYB(Fixed(yb));
    (draft ? line.DrawDraft() : line.Draw())(FMap);
  }

  // The pixel a weight w (at full opacity) gives over the background.
  static TPixel32 Painted(int weight, std::uint8_t alpha = 255) {
    TPixel32 color = ColorToPixel32(LineColor);
    // Weight and opacity are combined as in the portable blend. Full weight at full opacity gives
    // (255 * 255 + 128) >> 8 = 254, so even then a little of the background remains.
    color.A = static_cast<std::uint8_t>((weight * alpha + 128) >> 8);
    TPixel32 pixel = Background;
    // The expected pixel comes from the bound blend kernel itself, so the comparison holds
    // whichever version is active.
    BlendPixelInPlace(color, &pixel);
    EndPixelBlending();
    return pixel;
  }

  // Every pixel must be painted with its weight, every other one untouched.
  void ExpectWeights(const std::map<std::pair<int, int>, int>& weights) {
    for (int y = 0; y < FMap.Height(); ++y)
      for (int x = 0; x < FMap.Width(); ++x) {
        const auto found = weights.find({x, y});
        EXPECT_EQ(*FMap.PixelPointer(x, y), found == weights.end() ? Background : Painted(found->second))
            << x << "," << y << (found == weights.end() ? " untouched" : " weight " + std::to_string(found->second));
      }
  }

  // Lists pixels by their difference from the background, so one painted without any visible
  // effect does not appear.
  std::map<std::pair<int, int>, TPixel32> Changed() const {
    std::map<std::pair<int, int>, TPixel32> changed;
    for (int y = 0; y < FMap.Height(); ++y)
      for (int x = 0; x < FMap.Width(); ++x)
        if (!(*FMap.PixelPointer(x, y) == Background)) changed[{x, y}] = *FMap.PixelPointer(x, y);
    return changed;
  }

  TGuiPixelMapMemory FMap;
};

TEST_F(ThinLine, VerticalLineSplitsItsWeightBetweenTwoColumns) {
  Draw(10.5, 2.5, 10.5, 6.5);
  // The half in 10.5 splits the full weight 255 into 127 and 128 over the two columns. The first
  // row carries one less in each, and row 2 stays untouched although the line starts at 2.5.
  ExpectWeights({{{10, 3}, 126}, {{11, 3}, 127}, {{10, 4}, 127}, {{11, 4}, 128}, {{10, 5}, 127},
                 {{11, 5}, 128}, {{10, 6}, 127}, {{11, 6}, 128}});
}

TEST_F(ThinLine, HorizontalLineWeighsItsEnds) {
  Draw(2.0, 5.0, 6.0, 5.0);
  // The ends get about half the weight. As y is a whole number, nothing spills into row 6.
  ExpectWeights({{{2, 5}, 126}, {{3, 5}, 255}, {{4, 5}, 255}, {{5, 5}, 255}, {{6, 5}, 127}});
  // Full weight at full opacity still blends (alpha 254), it does not overwrite.
  EXPECT_NE(*FMap.PixelPointer(4, 5), ColorToPixel32(LineColor));
}

TEST_F(ThinLine, TheConvenienceCallDrawsTheSameLine) {
  // These coordinates are multiples of 1/8, so both the float arguments and the 1/256 steps hold
  // them exactly and conversion cannot cause a difference.
  Draw(1.25, 0.75, 13.875, 9.125, 200);
  const auto expected = Changed();
  FMap.Clear(Background);
  DrawAntiAliasedLine(FMap, 1.25f, 0.75f, 13.875f, 9.125f, LineColor, 200);
  EXPECT_EQ(Changed(), expected);
}

TEST_F(ThinLine, EqualSlopesTakeTheShallowCase) {
  // Column-major pairs: (1, 1) and (1, 2) share the start; a row-major walk
  // would start at (0, 1) and (1, 1) with other weights.
  Draw(1.0, 1.25, 5.0, 5.25);
  const auto changed = Changed();
  EXPECT_EQ(changed.count({0, 1}), 0u);
  // The end weight of about a half is shared roughly three to one because y has the fraction 0.25,
  // which gives 94 for the nearer row and 31 for the next.
  EXPECT_EQ(changed.at({1, 1}), Painted(94));
  EXPECT_EQ(changed.at({1, 2}), Painted(31));
}

TEST_F(ThinLine, DrawingBackwardsGivesTheSamePixels) {
  // One vertical, one horizontal, one shallow and one steep line, so that swapping the end points
  // is tried in each direction class.
  const double lines[][4] = {{10.5, 2.5, 10.5, 6.5}, {2.0, 5.0, 6.0, 5.0}, {1.3, 0.7, 13.9, 9.2}, {3.1, 11.6, 7.8, 0.4}};
  for (const auto& line : lines) {
    Draw(line[0], line[1], line[2], line[3], 200);
    const auto forwards = Changed();
    FMap.Clear(Background);
    Draw(line[2], line[3], line[0], line[1], 200);
    EXPECT_EQ(Changed(), forwards) << line[0] << "," << line[1];
    // Two empty results would compare equal, so this makes sure that something was drawn at all.
    EXPECT_FALSE(forwards.empty());
    FMap.Clear(Background);
  }
}

TEST_F(ThinLine, InvisibleAndOutsideLinesChangeNothing) {
  // Each coordinate still fits, as 8000000 * 256 is below 2^31, but the distance from -Far to Far
  // is 4096000000 in fixed units and does not fit a signed 32-bit number.
  constexpr double Far = 8000000.0;  // near the end of the 24-bit integer range
  // The fifth number is the alpha, held as a double with the coordinates and cast back for each
  // call.
  const double lines[][5] = {
      {1.0, 1.0, 9.0, 7.0, 0},         // alpha 0
      {-20.0, -5.0, -3.0, 40.0, 255},  // left of the map
      {0.0, 30.0, 16.0, 50.0, 255},    // below it
      {Far, -Far, Far, Far, 255},      // far to the right, very long
  };
  for (const auto& line : lines) {
    FMap.Clear(Background);
    Draw(line[0], line[1], line[2], line[3], static_cast<std::uint8_t>(line[4]));
    Draw(line[0], line[1], line[2], line[3], static_cast<std::uint8_t>(line[4]), true);
    EXPECT_TRUE(Changed().empty()) << line[0] << "," << line[1] << " " << line[2] << "," << line[3];
  }
  // A line of no length is left open by the algorithm: nothing is drawn.
  Draw(4.5, 4.5, 4.5, 4.5);
  EXPECT_TRUE(Changed().empty());
}

TEST_F(ThinLine, LinesThroughTheMapFromFarAwayDrawOnlyInside) {
  Draw(-4000000.0, 6.3, 4000000.0, 6.3);  // 6.3 is 6 + 76 / 256
  for (int x = 0; x < FMap.Width(); ++x) {
    // The fraction of y sets the split: row 7 gets 76 and row 6 the remaining 179. It must be the
    // same in all columns, so clipping a line this long may not let y drift.
    EXPECT_EQ(*FMap.PixelPointer(x, 6), Painted(255 - 76)) << x;
    EXPECT_EQ(*FMap.PixelPointer(x, 7), Painted(76)) << x;
  }
  // Sixteen columns times two rows, so no other pixel was touched.
  EXPECT_EQ(Changed().size(), 32u);
  FMap.Clear(Background);
  Draw(-4000000.0, -4000000.0, 4000000.0, 4000000.0, 255, true);
  for (const auto& [position, pixel] : Changed()) EXPECT_EQ(position.first, position.second);
  // The map is 12 rows high, so at most 12 pixels of the diagonal fit; the check allows for one
  // missing.
  EXPECT_GE(Changed().size(), 11u);
}

TEST_F(ThinLine, DraftLinesAreRoundedClippedAndStepped) {
  struct TCase {
    const char* Name;
    double XA, YA, XB, YB;
    std::set<std::pair<int, int>> Pixels;
  };
  // Coordinates are rounded first, and the larger end is left out whichever way the line is given:
  // 6.4 to 2.6 becomes 6 to 3 and paints 3, 4 and 5. When both ends round to the same pixel, as
  // 3.0 and 3.4 do, that pixel is still drawn.
  const TCase cases[] = {
      {"horizontal run, end excluded", 6.4, 2.0, 2.6, 2.0, {{3, 2}, {4, 2}, {5, 2}}},
      {"horizontal cut on the left", -5.0, 1.0, 2.0, 1.0, {{0, 1}, {1, 1}}},
      {"single pixel", 3.0, 3.0, 3.4, 3.0, {{3, 3}}},
      {"vertical", 2.0, 4.0, 2.0, 1.0, {{2, 1}, {2, 2}, {2, 3}}},
      {"vertical cut at the top", 2.0, -3.0, 2.0, 1.0, {{2, 0}}},
      {"shallow", 0.0, 0.0, 3.0, 1.0, {{0, 0}, {1, 0}, {2, 1}}},
      {"diagonal clipped at both ends", -2.0, -2.0, 3.0, 3.0, {{0, 0}, {1, 1}, {2, 2}}},
      {"clipped on the right", 13.0, 0.0, 19.0, 6.0, {{13, 0}, {14, 1}}},
      {"horizontal right of the map", 20.0, 2.0, 30.0, 2.0, {}},
      {"vertical below the map", 2.0, 20.0, 2.0, 30.0, {}},
  };
  for (const TCase& test : cases) {
    FMap.Clear(Background);
    Draw(test.XA, test.YA, test.XB, test.YB, 255, true);
    std::set<std::pair<int, int>> pixels;
    for (const auto& [position, pixel] : Changed()) {
      pixels.insert(position);
      // A draft line stores the plain colour at full opacity, unlike the anti-aliased one, which
      // would blend it with alpha 254.
      EXPECT_EQ(pixel, ColorToPixel32(LineColor)) << test.Name;
    }
    // Comparing whole sets catches surplus pixels as well as missing ones.
    EXPECT_EQ(pixels, test.Pixels) << test.Name;
  }
}

// Derives from TObject so that its method can serve as a notification handler. The sender is
// ignored; what matters is how often the handler is called.
struct TChangeCounter : TObject {
  void Count(TObject*) { ++Changes; }
  int Changes = 0;
};

TEST(ThinLineObject, ChangesAreReportedOnlyForNewValuesAndAssignCopiesEverything) {
  TGuiPixelThinLine line;
  // Separate counters show which object reports a change: the shape its end points, the line its
  // colour and alpha.
  TChangeCounter shape, primitive;
  line.GeometricShape().SetOnChange(TNotifyEvent(&shape, &TChangeCounter::Count));
  line.SetOnChanged(TNotifyEvent(&primitive, &TChangeCounter::Count));
  line.GeometricShape().SetXA(Fixed(1.0));
  line.GeometricShape().SetXA(Fixed(1.0));
  line.GeometricShape().SetYB(Fixed(2.0));
  line.SetColor(0x123456);
  line.SetColor(0x123456);
  line.SetAlpha(9);
  // XA and YB each count once and the repeated XA does not. The line's count of 2 comes from
  // colour and alpha, so changes to the shape are not passed on to it.
  EXPECT_EQ(shape.Changes, 2);
  EXPECT_EQ(primitive.Changes, 2);

  TGuiPixelThinLine copy;
  line.AssignTo(copy);
  EXPECT_EQ(copy.GeometricShape().XA(), Fixed(1.0));
  EXPECT_EQ(copy.GeometricShape().YB(), Fixed(2.0));
  EXPECT_EQ(copy.Color(), 0x123456);
  EXPECT_EQ(copy.Alpha(), 9);
  // The handlers are copied along with the values, so later changes to the copy are reported to
  // the same receivers.
  EXPECT_TRUE(copy.OnChanged() == line.OnChanged());
  EXPECT_TRUE(copy.GeometricShape().OnChange() == line.GeometricShape().OnChange());
}

}  // namespace
