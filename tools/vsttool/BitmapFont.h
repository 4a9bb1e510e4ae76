// SPDX-License-Identifier: GPL-3.0-or-later
// A small built-in 5 x 7 pixel font (with descenders, 9 rows) for labels in
// plots: printable ASCII,
// the degree and micro signs (UTF-8); anything else shows as '?'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gui/Qor_GuiTypes.h"

class TGuiCustomPixelMap;

namespace BitmapFont {

// Pixels from one character's start to the next at scale 1; rows above the
// base line, and all rows with the descenders.
inline constexpr int kAdvance = 6;
inline constexpr int kCapitalHeight = 7;
inline constexpr int kHeight = 9;

// Width in pixels of the text at the scale (each font pixel Scale x Scale).
int TextWidth(std::string_view Text, int Scale = 1);
// The text in lines no wider than Width at the scale, broken after the
// separators ", " where a line would be too wide (anywhere, for a piece
// wider than a line). At most MostLines lines: the last one ends in "..."
// when text is left over.
std::vector<std::string> WrapText(std::string_view Text, int Width, std::size_t MostLines, int Scale = 1);
// Draws the text with its top-left corner at (X, Y); pixels outside the map are skipped.
void DrawText(TGuiCustomPixelMap& Map, int X, int Y, std::string_view Text, TPixel32 Color, int Scale = 1);

}  // namespace BitmapFont
