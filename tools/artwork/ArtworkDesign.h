// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's artwork: where things are and what colours they have. The
// sizes, the dial centre and the two link rectangles are the editor form's,
// and the needle's reach is; everything else is taste.
#pragma once

#include "tools/artwork/ArtworkLayer.h"
#include "tools/artwork/ArtworkShapes.h"
#include "gui/SorvantaPhaseLayout.h"

#include <string>

namespace Design {

constexpr int Width = SorvantaPhaseLayout::ClientWidth;
constexpr int Height = SorvantaPhaseLayout::ClientHeight;
// As the form computes it.
constexpr TArtPoint DialCentre{(Width - SorvantaPhaseLayout::CenterInsetX) / 2.0f,
                               (Height - SorvantaPhaseLayout::CenterInsetY) / 2.0f};

// The needle runs from radius 69 to 87; the scale lies just outside it.
constexpr float DiscRadius = 102;
constexpr float WindowRadius = 100;
constexpr float BezelRadius = 107.5f;
constexpr float ScaleOuterRadius = 97;
constexpr float NumeralRadius = 58;

// The form's link rectangles; the lettering fills them.
constexpr TArtworkLayer::TArea AreaOf(const TRect& Rect) { return {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom}; }
constexpr TArtworkLayer::TArea ProductLettering = AreaOf(SorvantaPhaseLayout::ProductLettering);
constexpr TArtworkLayer::TArea MakerLettering = AreaOf(SorvantaPhaseLayout::MakerLettering);

constexpr TArtColor NeedleColor = TArtColor::FromColor(SorvantaPhaseLayout::NeedleColor);
constexpr TArtColor DialCentreColor = TArtColor::FromBytes(31, 33, 37);
constexpr TArtColor DialEdgeColor = TArtColor::FromBytes(15, 16, 18);
constexpr TArtColor ScaleColor = TArtColor::FromBytes(196, 201, 209);
constexpr TArtColor MainMarkColor = TArtColor::FromBytes(242, 244, 247);
constexpr TArtColor NumeralColor = TArtColor::FromBytes(124, 130, 139);
constexpr TArtColor PanelTopColor = TArtColor::FromBytes(54, 57, 62);
constexpr TArtColor PanelBottomColor = TArtColor::FromBytes(31, 33, 37);
constexpr TArtColor BezelDarkColor = TArtColor::FromBytes(38, 40, 44);
constexpr TArtColor BezelLightColor = TArtColor::FromBytes(206, 210, 216);
constexpr TArtColor ProductColor = TArtColor::FromBytes(226, 229, 234);
constexpr TArtColor MakerColor = TArtColor::FromBytes(138, 144, 153);
constexpr TArtColor Black{0, 0, 0};
constexpr TArtColor White{1, 1, 1};

// Reproducible grain in -1..1 for textures.
float Grain(int X, int Y, unsigned Seed);

}  // namespace Design

// The two images of the editor.
struct TArtworkFonts {
  std::string Regular;
  std::string Bold;
};
void PaintDial(TArtworkLayer& Layer, const TArtworkFonts& Fonts);
void PaintFrame(TArtworkLayer& Layer, const TArtworkFonts& Fonts);
