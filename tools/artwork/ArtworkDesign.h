// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's artwork: where things are and what colours they have. The
// sizes, the dial centre, the needle's reach and the two link rectangles are
// those of the editor form; everything else is taste.
#pragma once

#include "ArtworkLayer.h"
#include "ArtworkShapes.h"

#include <string>

namespace Design {

constexpr int Width = 302;
constexpr int Height = 256;
// Half of (width - 9) and of (height - 13), as the form computes it.
constexpr TArtPoint DialCentre{146.5f, 121.5f};

// The needle runs from radius 69 to 87; the scale lies just outside it.
constexpr float DiscRadius = 102;
constexpr float WindowRadius = 100;
constexpr float BezelRadius = 107.5f;
constexpr float ScaleOuterRadius = 97;
constexpr float NumeralRadius = 58;

// Link rectangles of the form, right and bottom excluded; the lettering fills them.
constexpr TArtworkLayer::TArea ProductLettering{113, 136, 186, 155};
constexpr TArtworkLayer::TArea MakerLettering{126, 232, 172, 242};

constexpr TArtColor NeedleColor = TArtColor::FromBytes(255, 127, 63);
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
