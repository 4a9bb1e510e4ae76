// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/artwork/ArtworkText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace {

// Measures and draws one line of text with a FreeType face. Walk holds the layout, moving a
// whole-pixel pen over the glyphs, and both InkWidth and Draw go through it, so measured and drawn
// positions agree. The library and face live as long as the object.
constexpr float GreyMaximum = 255;
constexpr int CapitalReference = 'H';
// FreeType's positions are in 26.6 fixed point.
constexpr int SubpixelBits = 6;

}  // namespace

TArtworkFont::TArtworkFont(const std::string& FontFile, int PixelSize) {
  if (FT_Init_FreeType(&FLibrary) != 0) throw std::runtime_error("FreeType does not start");
  if (FT_New_Face(FLibrary, FontFile.c_str(), 0, &FFace) != 0) {
    // The destructor does not run when a constructor throws, so the library is released here.
    FT_Done_FreeType(FLibrary);
    throw std::runtime_error("Cannot read the font " + FontFile);
  }
  FT_Set_Pixel_Sizes(FFace, 0, static_cast<FT_UInt>(PixelSize));
}

TArtworkFont::~TArtworkFont() {
  // The face goes first, because closing the library also destroys the faces it still holds.
  FT_Done_Face(FFace);
  FT_Done_FreeType(FLibrary);
}

template <typename TVisit>
TArtworkFont::TInk TArtworkFont::Walk(const std::string& Text, int Tracking, TVisit Visit) {
  // Starts inverted so that the first inked glyph sets both ends; text without ink still has Left
  // above Right after the loop and becomes 0, 0.
  TInk ink{INT_MAX, INT_MIN};
  int pen = 0;
  FT_UInt previous = 0;
  for (const unsigned char character : Text) {
    const FT_UInt glyph = FT_Get_Char_Index(FFace, character);
    if (previous && FT_HAS_KERNING(FFace)) {
      FT_Vector kerning{};
      FT_Get_Kerning(FFace, previous, glyph, FT_KERNING_DEFAULT, &kerning);
      pen += static_cast<int>(kerning.x >> SubpixelBits);
    }
    if (FT_Load_Glyph(FFace, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
    const FT_GlyphSlot slot = FFace->glyph;
    // A blank glyph such as a space moves the pen but does not widen the ink.
    if (slot->bitmap.width > 0) {
      ink.Left = std::min(ink.Left, pen + slot->bitmap_left);
      ink.Right = std::max(ink.Right, pen + slot->bitmap_left + static_cast<int>(slot->bitmap.width));
    }
    // The next load reuses this slot, so Visit must finish with it before returning.
    Visit(slot, pen);
    // Adding half a pixel rounds the advance: 416 units, or 6.5 pixels, become 7.
    pen += static_cast<int>((slot->advance.x + (1 << (SubpixelBits - 1))) >> SubpixelBits) + Tracking;
    previous = glyph;
  }
  if (ink.Left > ink.Right) ink = {};
  return ink;
}

int TArtworkFont::InkWidth(const std::string& Text, int Tracking) {
  const TInk ink = Walk(Text, Tracking, [](FT_GlyphSlot, int) {});
  return ink.Right - ink.Left;
}

int TArtworkFont::CapHeight() {
  if (FT_Load_Char(FFace, CapitalReference, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return 0;
  return FFace->glyph->bitmap_top;
}

void TArtworkFont::Draw(TArtworkLayer& Layer, const std::string& Text, int Tracking, int Left, int Baseline,
                        const TArtColor& Color, float Alpha) {
  // A first pass finds where the ink begins: with ink from column 2 and Left 10, the origin is 8.
  const int origin = Left - Walk(Text, Tracking, [](FT_GlyphSlot, int) {}).Left;
  Walk(Text, Tracking, [&](FT_GlyphSlot Slot, int Pen) {
    const FT_Bitmap& bitmap = Slot->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      for (unsigned column = 0; column < bitmap.width; ++column) {
        // The pitch can be negative, so the row is made signed before multiplying.
        const unsigned char grey = bitmap.buffer[static_cast<int>(row) * bitmap.pitch + static_cast<int>(column)];
        if (grey == 0) continue;
        Layer.Paint(origin + Pen + Slot->bitmap_left + static_cast<int>(column),
                    Baseline - Slot->bitmap_top + static_cast<int>(row), Color, Alpha * grey / GreyMaximum);
      }
    }
  });
}
