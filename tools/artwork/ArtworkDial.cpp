// SPDX-License-Identifier: GPL-3.0-or-later
// The background: a dark machined disc with the scale, transparent outside.
#include "tools/artwork/ArtworkDesign.h"
#include "tools/artwork/ArtworkText.h"

#include <cmath>
#include <string>

namespace {

using namespace Design;

constexpr unsigned TurningSeed = 7;
constexpr float TurningGrooveWidth = 0.6f;  // pixels per groove of the turned surface
constexpr float TurningDepth = 0.014f;
constexpr float EdgeFalloff = 1.6f;
// The ring the needle sweeps is a shade lighter, so the eye finds its track.
constexpr float TrackInnerRadius = 67;
constexpr float TrackOuterRadius = 89;
constexpr float TrackLight = 0.025f;

struct TMark {
  int EveryDegrees;
  float InnerRadius;
  float Width;
  float Alpha;
};
// From the finest to the main marks; a coarser mark replaces a finer one.
// All begin clear of the needle's tip (radius 87), so that a needle on a
// mark still shows where it ends and the mark begins.
constexpr TMark Marks[] = {
    {5, 94.5f, 0.9f, 0.45f},
    {15, 93, 1.0f, 0.75f},
    {45, 92, 1.5f, 0.95f},
    {90, 90.5f, 2.0f, 1.0f},
};
constexpr float BaselineWidth = 0.8f;
constexpr float BaselineAlpha = 0.55f;
constexpr int NumeralSize = 8;

void PaintDisc(TArtworkLayer& Layer) {
  Layer.PaintAll([](float X, float Y, TArtColor& Color) {
    const float distance = DistanceBetween({X, Y}, DialCentre);
    const float fromCentre = std::pow(std::min(distance / DiscRadius, 1.0f), EdgeFalloff);
    // The turned surface: each ring of grooves a little lighter or darker,
    // fading out towards the centre, where the rings would crowd into a target.
    const float groove = Grain(static_cast<int>(distance / TurningGrooveWidth), 0, TurningSeed);
    const float turning = TurningDepth * groove * std::min(distance / TrackInnerRadius, 1.0f);
    const float track = TrackLight * RingCoverage({X, Y}, DialCentre, TrackInnerRadius, TrackOuterRadius);
    Color = Mix(DialCentreColor, DialEdgeColor, fromCentre).Lighter(turning + track);
    return DiscCoverage({X, Y}, DialCentre, DiscRadius);
  });
}

void PaintScale(TArtworkLayer& Layer) {
  Layer.PaintAll([](float X, float Y, TArtColor& Color) {
    Color = ScaleColor;
    return BaselineAlpha * RingCoverage({X, Y}, DialCentre, ScaleOuterRadius + 0.5f - BaselineWidth / 2,
                                         ScaleOuterRadius + 0.5f + BaselineWidth / 2);
  });
  constexpr int DegreesPerTurn = 360;
  constexpr int Margin = 3;
  for (int angle = 0; angle < DegreesPerTurn; angle += Marks[0].EveryDegrees) {
    const TMark* mark = &Marks[0];
    for (const TMark& coarser : Marks) {
      if (angle % coarser.EveryDegrees == 0) mark = &coarser;
    }
    // No mark wears the needle's colour: at 0 degrees the needle would vanish into it.
    const TArtColor color = mark == &Marks[3] ? MainMarkColor : ScaleColor;
    const TArtPoint inner = PointOnDial(DialCentre, mark->InnerRadius, static_cast<float>(angle));
    const TArtPoint outer = PointOnDial(DialCentre, ScaleOuterRadius, static_cast<float>(angle));
    const TArtworkLayer::TArea area{static_cast<int>(std::min(inner.X, outer.X)) - Margin,
                                    static_cast<int>(std::min(inner.Y, outer.Y)) - Margin,
                                    static_cast<int>(std::max(inner.X, outer.X)) + Margin,
                                    static_cast<int>(std::max(inner.Y, outer.Y)) + Margin};
    Layer.PaintArea(area, [&](float X, float Y, TArtColor& Color) {
      Color = color;
      return mark->Alpha * RadialMarkCoverage({X, Y}, DialCentre, static_cast<float>(angle), mark->InnerRadius,
                                              ScaleOuterRadius, mark->Width);
    });
  }
}

void PaintNumerals(TArtworkLayer& Layer, const TArtworkFonts& Fonts) {
  TArtworkFont font(Fonts.Regular, NumeralSize);
  const int capHeight = font.CapHeight();
  for (const int angle : {0, 90, 180, 270}) {
    const std::string text = std::to_string(angle);
    const TArtPoint centre = PointOnDial(DialCentre, NumeralRadius, static_cast<float>(angle));
    // Whole pixels keep the small figures sharp.
    const int left = static_cast<int>(std::lround(centre.X - font.InkWidth(text, 0) / 2.0f));
    const int baseline = static_cast<int>(std::lround(centre.Y + capHeight / 2.0f));
    font.Draw(Layer, text, 0, left, baseline, NumeralColor, 1);
  }
}

}  // namespace

void PaintDial(TArtworkLayer& Layer, const TArtworkFonts& Fonts) {
  PaintDisc(Layer);
  PaintScale(Layer);
  PaintNumerals(Layer, Fonts);
}
