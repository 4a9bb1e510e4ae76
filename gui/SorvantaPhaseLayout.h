// SPDX-License-Identifier: GPL-3.0-or-later
// Where things lie on the phase rotator's editor, and the needle's colour:
// shared by the form, which hit-tests the lettering and draws the needle
// about the dial's centre, and by the tool that paints the artwork under them.
#pragma once

#include <cmath>
#include <cstdint>

#include "gui/Qor_GuiTypes.h"

namespace SorvantaPhaseLayout {

constexpr std::int32_t ClientWidth = 302;
constexpr std::int32_t ClientHeight = 256;
// The dial's centre is half of (width - 9, height - 13): (146.5, 121.5).
constexpr std::int32_t CenterInsetX = 9;
constexpr std::int32_t CenterInsetY = 13;
// The lettering that links to the maker's page: the product's name inside
// the dial window, the maker's below it.
constexpr TRect ProductLettering{113, 136, 186, 155};
constexpr TRect MakerLettering{126, 232, 172, 242};

// The needle, drawn by the form; the artwork's accents take the same colour.
// A TColor: 0x00BBGGRR.
constexpr TColor NeedleColor = 0x003F7FFF;

constexpr float FullTurn = 360.0f;

// An angle as the dial shows it, in [0, 360). The remainder instead of
// repeated steps of a turn also ends for huge values; expects a finite one.
inline float DialAngle(float Degrees) {
  float Angle = std::fmod(Degrees, FullTurn);
  if (Angle < 0.0f) Angle += FullTurn;
  // A tiny negative angle rounds up to a full turn.
  return Angle >= FullTurn ? Angle - FullTurn : Angle;
}

}  // namespace SorvantaPhaseLayout
