// SPDX-License-Identifier: GPL-3.0-or-later
// Lettering with FreeType: grey-scale glyphs, lightly hinted, on whole pixels
// so that small text stays crisp.
#pragma once

#include "tools/artwork/ArtworkLayer.h"

#include <string>

struct FT_LibraryRec_;
struct FT_FaceRec_;

class TArtworkFont {
 public:
  // Raises std::runtime_error when the font cannot be read.
  TArtworkFont(const std::string& FontFile, int PixelSize);
  ~TArtworkFont();
  TArtworkFont(const TArtworkFont&) = delete;
  TArtworkFont& operator=(const TArtworkFont&) = delete;

  // Width of the inked pixels of Text, Tracking extra pixels between letters.
  int InkWidth(const std::string& Text, int Tracking);
  // Height of a capital letter above the baseline.
  int CapHeight();
  // Draws Text with its ink starting at column Left and its baseline on row Baseline.
  void Draw(TArtworkLayer& Layer, const std::string& Text, int Tracking, int Left, int Baseline,
            const TArtColor& Color, float Alpha);

 private:
  struct TInk {
    int Left = 0;
    int Right = 0;
  };
  // Runs Visit for every glyph at its pen position; answers the inked columns.
  template <typename TVisit>
  TInk Walk(const std::string& Text, int Tracking, TVisit Visit);

  FT_LibraryRec_* FLibrary = nullptr;
  FT_FaceRec_* FFace = nullptr;
};
