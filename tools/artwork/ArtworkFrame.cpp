// SPDX-License-Identifier: GPL-3.0-or-later
// The foreground: a brushed panel with a bezelled window over the dial, the
// glass's sheen and the lettering.
#include "tools/artwork/ArtworkDesign.h"
#include "tools/artwork/ArtworkText.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace {

using namespace Design;

// Paints the panel that lies over the dial, one layer after another into the same TArtworkLayer.
// Most steps pass the layer a function that gets a pixel position, sets a colour and returns how
// strongly it applies, from 0 to 1. Shapes come from distances to a centre, usually DialCentre,
// and the panel leaves the window around it open. Only the lettering works with fonts and whole
// pixels, and it throws if a name does not fit its area.
constexpr unsigned BrushRowSeed = 11;
constexpr unsigned BrushPixelSeed = 12;
constexpr float BrushRowDepth = 0.010f;
constexpr float BrushPixelDepth = 0.005f;
constexpr float EdgeLight = 0.07f;
constexpr float EdgeShade = 0.35f;

// Light falls from the upper left: the direction towards it, in window coordinates.
constexpr float LightX = -0.55f;
// Together with LightX this has a length of about 1 (0.3025 + 0.6972 = 0.9997), so its product
// with a unit direction stays within about -1 to 1.
constexpr float LightY = -0.835f;

constexpr float ShadowReach = 6;
constexpr float ShadowDrop = 1.5f;
constexpr float ShadowAlpha = 0.5f;
constexpr float LipWidth = 1.2f;
constexpr float LipAlpha = 0.9f;
constexpr float InnerShadowReach = 5;
constexpr float InnerShadowDrop = 2;
constexpr float InnerShadowAlpha = 0.45f;

constexpr TArtPoint SheenCentre{DialCentre.X, DialCentre.Y - 50};
constexpr float SheenRadiusX = 92;
constexpr float SheenRadiusY = 62;
constexpr float SheenAlpha = 0.11f;

constexpr int ProductSize = 10;
constexpr int ProductTracking = 1;
constexpr int MakerSize = 8;
constexpr int MakerTracking = 0;
constexpr float ProductAlpha = 0.95f;
constexpr int AccentWidth = 16;
constexpr int AccentGap = 3;
constexpr float AccentAlpha = 0.9f;
constexpr const char* ProductName = "ROTAPHON";
constexpr const char* MakerName = "Qor Audio";

constexpr float ScrewRadius = 4.5f;
constexpr float ScrewSlotWidth = 1.2f;
constexpr float ScrewInset = 12;
// One angle per screw, matched by index with the corners listed in PaintScrews.
constexpr float ScrewSlotAngles[] = {35, 80, 125, 10};

void PaintPanel(TArtworkLayer& Layer) {
  Layer.PaintAll([](float X, float Y, TArtColor& Color) {
    const int row = static_cast<int>(Y);
    // All pixels of a row share the first, stronger term, which gives horizontal streaks; the
    // second varies from pixel to pixel. Together they shift the lightness by at most 0.015 either
    // way.
    const float brushed = BrushRowDepth * Grain(row, 0, BrushRowSeed) +
                          BrushPixelDepth * Grain(static_cast<int>(X), row, BrushPixelSeed);
    Color = Mix(PanelTopColor, PanelBottomColor, Y / (Height - 1)).Lighter(brushed);
    // A one-pixel bevel around the edge of the editor.
    if (row == 0 || X == 0) Color = Color.Lighter(EdgeLight);
    // The upper right and lower left corners meet both conditions and get the light and the shade
    // in turn.
    if (row == Height - 1 || X == Width - 1) Color = Color.Lighter(-EdgeShade);
    // Full strength outside the window and none inside, which leaves the hole for the dial.
    return 1 - DiscCoverage({X, Y}, DialCentre, WindowRadius);
  });
}

void PaintBezelShadow(TArtworkLayer& Layer) {
  const TArtPoint dropped{DialCentre.X, DialCentre.Y + ShadowDrop};
  Layer.PaintAll([&](float X, float Y, TArtColor& Color) {
    Color = Black;
    const float distance = DistanceBetween({X, Y}, dropped);
    // Keeps this shadow off the glass, which gets its own in PaintGlass.
    const float outsideWindow = 1 - DiscCoverage({X, Y}, DialCentre, WindowRadius);
    // Full strength up to a radius of 106.5, gone at 113.5, measured from a centre 1.5 pixels
    // lower, so more of it shows below the bezel than above.
    return outsideWindow * ShadowAlpha * (1 - SmoothStep(BezelRadius - 1, BezelRadius + ShadowReach, distance));
  });
}

// A raised ring: its inner slope faces the centre, its outer slope faces out;
// each slope is as bright as it faces the light.
void PaintBezel(TArtworkLayer& Layer) {
  Layer.PaintAll([](float X, float Y, TArtColor& Color) {
    const float distance = DistanceBetween({X, Y}, DialCentre);
    // 0 at the window's edge, 1 at the outer edge of the ring.
    const float across = std::clamp((distance - WindowRadius) / (BezelRadius - WindowRadius), 0.0f, 1.0f);
    // The slope as a number: -1 at the inner edge, 0 on the crest halfway, 1 at the outer edge.
    const float outwards = std::sin((across - 0.5f) * std::numbers::pi_v<float>);
    // The function also runs for the pixels around the centre, where the distance can be 0; the
    // lower limit of 1 prevents a division by zero.
    const float radialX = (X - DialCentre.X) / std::max(distance, 1.0f);
    const float radialY = (Y - DialCentre.Y) / std::max(distance, 1.0f);
    const float facing = outwards * (radialX * LightX + radialY * LightY);
    // Turned metal catches a little light all around.
    const float sheen = 0.12f * std::cos(2 * std::atan2(radialY, radialX));
    // At the top of the ring the light product is 0.835 and the sheen -0.12. The outer edge gets
    // 0.45 + 0.4175 - 0.12 = 0.7475, the inner edge comes to -0.0875 and is clamped to 0, the
    // darkest colour.
    Color = Mix(BezelDarkColor, BezelLightColor, std::clamp(0.45f + 0.5f * facing + sheen, 0.0f, 1.0f));
    return RingCoverage({X, Y}, DialCentre, WindowRadius, BezelRadius);
  });
  // The dark lip where the bezel meets the glass.
  Layer.PaintAll([](float X, float Y, TArtColor& Color) {
    Color = Black;
    // Covers the innermost 1.2 pixels of the bezel, so it has to be painted after it.
    return LipAlpha * RingCoverage({X, Y}, DialCentre, WindowRadius, WindowRadius + LipWidth);
  });
}

// The glass: the bezel's shadow inside, heavier at the top, and a soft
// reflection of the light over the upper half.
void PaintGlass(TArtworkLayer& Layer) {
  const TArtPoint dropped{DialCentre.X, DialCentre.Y + InnerShadowDrop};
  Layer.PaintAll([&](float X, float Y, TArtColor& Color) {
    Color = Black;
    const float inWindow = DiscCoverage({X, Y}, DialCentre, WindowRadius);
    const float distance = DistanceBetween({X, Y}, dropped);
    // The lower centre makes the top heavier. At the window's edge the distance is 102 at the top,
    // past the end of the ramp from 95 to 101, which gives the full 0.45; at the bottom it is 98,
    // halfway, which gives 0.225.
    return inWindow * InnerShadowAlpha * SmoothStep(WindowRadius - InnerShadowReach, WindowRadius + 1, distance);
  });
  Layer.PaintAll([](float X, float Y, TArtColor& Color) {
    Color = White;
    const float inWindow = DiscCoverage({X, Y}, DialCentre, WindowRadius - LipWidth);
    const float dx = (X - SheenCentre.X) / SheenRadiusX;
    const float dy = (Y - SheenCentre.Y) / SheenRadiusY;
    // The root is 1 on the outline of the ellipse, so the sheen softens over its outer 15 per
    // cent.
    const float inEllipse = 1 - SmoothStep(0.85f, 1.0f, std::sqrt(dx * dx + dy * dy));
    // Runs from full at the top of the ellipse to nothing at its bottom; at its centre half is
    // left, an alpha of 0.055.
    const float fade = 1 - SmoothStep(SheenCentre.Y - SheenRadiusY, SheenCentre.Y + SheenRadiusY, Y);
    return inWindow * inEllipse * SheenAlpha * fade;
  });
}

void PaintScrews(TArtworkLayer& Layer) {
  // The last column is Width - 1 and the last row Height - 1, so all four screws sit equally far
  // from their edges.
  const TArtPoint screws[] = {{ScrewInset, ScrewInset},
                              {Width - 1 - ScrewInset, ScrewInset},
                              {ScrewInset, Height - 1 - ScrewInset},
                              {Width - 1 - ScrewInset, Height - 1 - ScrewInset}};
  for (int index = 0; index < 4; ++index) {
    const TArtPoint centre = screws[index];
    const float slotAngle = ScrewSlotAngles[index];
    // The box has to hold the largest shape, the shadow: radius 5.3 and 0.8 lower, so it reaches
    // 6.1 pixels below the centre.
    const TArtworkLayer::TArea area{static_cast<int>(centre.X) - 8, static_cast<int>(centre.Y) - 8,
                                    static_cast<int>(centre.X) + 9, static_cast<int>(centre.Y) + 9};
    Layer.PaintArea(area, [&](float X, float Y, TArtColor& Color) {
      Color = Black;
      // Subtracting 0.8 from Y moves the disc down by that much.
      return 0.45f * DiscCoverage({X, Y - 0.8f}, centre, ScrewRadius + 0.8f);
    });
    Layer.PaintArea(area, [&](float X, float Y, TArtColor& Color) {
      const float towardsLight = ((X - centre.X) * LightX + (Y - centre.Y) * LightY) / ScrewRadius;
      // From about 0.75 at the rim nearest the light to 0.05 at the opposite rim.
      Color = Mix(BezelDarkColor, BezelLightColor, std::clamp(0.4f + 0.35f * towardsLight, 0.0f, 1.0f));
      return DiscCoverage({X, Y}, centre, ScrewRadius);
    });
    Layer.PaintArea(area, [&](float X, float Y, TArtColor& Color) {
      Color = BezelDarkColor.Lighter(-0.5f);
      const float inHead = DiscCoverage({X, Y}, centre, ScrewRadius - 0.8f);
      // The negative inner radius carries the slot through the centre to the other side; inHead
      // ends it 0.8 pixels short of the rim.
      return inHead * RadialMarkCoverage({X, Y}, centre, slotAngle, -ScrewRadius, ScrewRadius, ScrewSlotWidth);
    });
  }
}

// Centres the ink of Text in Area, on whole pixels; the link areas are
// exactly the lettering, so text that does not fit is an error.
void Letter(TArtworkLayer& Layer, TArtworkFont& Font, const std::string& Text, int Tracking,
            const TArtworkLayer::TArea& Area, int Baseline, const TArtColor& Color, float Alpha) {
  const int ink = Font.InkWidth(Text, Tracking);
  if (ink > Area.Right - Area.Left || Baseline - Font.CapHeight() < Area.Top || Baseline >= Area.Bottom) {
    throw std::runtime_error("\"" + Text + "\" does not fit its link area");
  }
  // An odd remainder leaves the extra pixel on the right: 5 spare pixels become 2 and 3.
  const int left = Area.Left + (Area.Right - Area.Left - ink) / 2;
  Font.Draw(Layer, Text, Tracking, left, Baseline, Color, Alpha);
}

void PaintLettering(TArtworkLayer& Layer, const TArtworkFonts& Fonts) {
  TArtworkFont product(Fonts.Bold, ProductSize);
  // Name, gap and the one-pixel stroke are centred as one block, so the name itself sits a little
  // above the middle.
  const int productHeight = product.CapHeight() + AccentGap + 1;
  const int productTop = ProductLettering.Top + (ProductLettering.Bottom - ProductLettering.Top - productHeight) / 2;
  const int productBaseline = productTop + product.CapHeight();
  Letter(Layer, product, ProductName, ProductTracking, ProductLettering, productBaseline, ProductColor, ProductAlpha);
  // A short stroke of the needle's colour under the name.
  const int accentLeft = (ProductLettering.Left + ProductLettering.Right - AccentWidth) / 2;
  for (int x = accentLeft; x < accentLeft + AccentWidth; ++x) {
    // This is the last row of that block: productTop + cap height + AccentGap.
    Layer.Paint(x, productBaseline + AccentGap, NeedleColor, AccentAlpha);
  }

  TArtworkFont maker(Fonts.Regular, MakerSize);
  // Centres the capitals: in an area 20 pixels high with a cap height of 6, the baseline lies 13
  // below the top and the capitals begin at 7.
  const int makerBaseline = MakerLettering.Top + (MakerLettering.Bottom - MakerLettering.Top + maker.CapHeight()) / 2;
  Letter(Layer, maker, MakerName, MakerTracking, MakerLettering, makerBaseline, MakerColor, 1);
}

}  // namespace

// The order is the stacking: the bezel has to cover its shadow and the panel's edge around the
// window, and the lettering comes last. If a name does not fit, the exception leaves a layer that
// already holds the earlier steps.
void PaintFrame(TArtworkLayer& Layer, const TArtworkFonts& Fonts) {
  PaintPanel(Layer);
  PaintScrews(Layer);
  PaintBezelShadow(Layer);
  PaintBezel(Layer);
  PaintGlass(Layer);
  PaintLettering(Layer, Fonts);
}
