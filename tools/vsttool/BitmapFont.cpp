// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/BitmapFont.h"

#include <algorithm>
#include <array>

#include "gui/Qor_GuiPixelMap.h"

namespace BitmapFont {
namespace {

// Measures, wraps and draws text with a built-in bitmap font, enlarged by whole-number scales.
// UTF-8 bytes go through NextCharacter to become code points, and Find turns each code point into
// the rows of bits that DrawText paints. TextWidth steps through text with the same decoder, so it
// counts the same characters that are drawn, and WrapText relies on it, directly and through
// FittingLength, to choose its cuts. No state is kept between calls, as the glyph table is
// constant.
constexpr int kGlyphWidth = 5;

// Rows top to bottom, the last two below the base line (zero unless given);
// bit 4 is the leftmost pixel.
struct Glyph {
  // A Unicode code point rather than a byte, to match what NextCharacter answers.
  char32_t Character;
  // kHeight must be at least nine, the length of the longest lists below, such as those of the
  // comma and 'g'; shorter lists are filled up with zero rows.
  std::array<std::uint8_t, kHeight> Rows;
};

// The search goes from the top and stops at the first match, so the order matters only for
// duplicates. A new entry is reachable only if NextCharacter can produce its code point, which
// means up to U+07FF.
constexpr Glyph kGlyphs[] = {
    {U' ', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000}},
    {U'!', {0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00000, 0b00100}},
    {U'"', {0b01010, 0b01010, 0b01010, 0b00000, 0b00000, 0b00000, 0b00000}},
    {U'#', {0b01010, 0b01010, 0b11111, 0b01010, 0b11111, 0b01010, 0b01010}},
    {U'%', {0b11000, 0b11001, 0b00010, 0b00100, 0b01000, 0b10011, 0b00011}},
    {U'&', {0b01100, 0b10010, 0b10100, 0b01000, 0b10101, 0b10010, 0b01101}},
    {U'\'', {0b01100, 0b00100, 0b01000, 0b00000, 0b00000, 0b00000, 0b00000}},
    {U'(', {0b00010, 0b00100, 0b01000, 0b01000, 0b01000, 0b00100, 0b00010}},
    {U')', {0b01000, 0b00100, 0b00010, 0b00010, 0b00010, 0b00100, 0b01000}},
    {U'*', {0b00000, 0b00100, 0b10101, 0b01110, 0b10101, 0b00100, 0b00000}},
    {U'+', {0b00000, 0b00100, 0b00100, 0b11111, 0b00100, 0b00100, 0b00000}},
    {U',', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b01100, 0b00100, 0b01000}},
    {U'-', {0b00000, 0b00000, 0b00000, 0b11111, 0b00000, 0b00000, 0b00000}},
    {U'.', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b01100}},
    {U'/', {0b00000, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b00000}},
    {U'0', {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}},
    {U'1', {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {U'2', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}},
    {U'3', {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110}},
    {U'4', {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}},
    {U'5', {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110}},
    {U'6', {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}},
    {U'7', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}},
    {U'8', {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}},
    {U'9', {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100}},
    {U':', {0b00000, 0b01100, 0b01100, 0b00000, 0b01100, 0b01100, 0b00000}},
    {U';', {0b00000, 0b01100, 0b01100, 0b00000, 0b00000, 0b01100, 0b01100, 0b00100, 0b01000}},
    {U'<', {0b00010, 0b00100, 0b01000, 0b10000, 0b01000, 0b00100, 0b00010}},
    {U'=', {0b00000, 0b00000, 0b11111, 0b00000, 0b11111, 0b00000, 0b00000}},
    {U'>', {0b01000, 0b00100, 0b00010, 0b00001, 0b00010, 0b00100, 0b01000}},
    {U'?', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b00000, 0b00100}},
    {U'A', {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {U'B', {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110}},
    {U'C', {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110}},
    {U'D', {0b11100, 0b10010, 0b10001, 0b10001, 0b10001, 0b10010, 0b11100}},
    {U'E', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111}},
    {U'F', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000}},
    {U'G', {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111}},
    {U'H', {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {U'I', {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {U'J', {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100}},
    {U'K', {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001}},
    {U'L', {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111}},
    {U'M', {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001}},
    {U'N', {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001}},
    {U'O', {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {U'P', {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000}},
    {U'Q', {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101}},
    {U'R', {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001}},
    {U'S', {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110}},
    {U'T', {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100}},
    {U'U', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {U'V', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100}},
    {U'W', {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010}},
    {U'X', {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001}},
    {U'Y', {0b10001, 0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100}},
    {U'Z', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111}},
    {U'[', {0b01110, 0b01000, 0b01000, 0b01000, 0b01000, 0b01000, 0b01110}},
    {U']', {0b01110, 0b00010, 0b00010, 0b00010, 0b00010, 0b00010, 0b01110}},
    {U'_', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b11111}},
    {U'a', {0b00000, 0b00000, 0b01110, 0b00001, 0b01111, 0b10001, 0b01111}},
    {U'b', {0b10000, 0b10000, 0b10110, 0b11001, 0b10001, 0b10001, 0b11110}},
    {U'c', {0b00000, 0b00000, 0b01110, 0b10000, 0b10000, 0b10001, 0b01110}},
    {U'd', {0b00001, 0b00001, 0b01101, 0b10011, 0b10001, 0b10001, 0b01111}},
    {U'e', {0b00000, 0b00000, 0b01110, 0b10001, 0b11111, 0b10000, 0b01110}},
    {U'f', {0b00110, 0b01001, 0b01000, 0b11100, 0b01000, 0b01000, 0b01000}},
    {U'g', {0b00000, 0b00000, 0b01111, 0b10001, 0b10001, 0b10001, 0b01111, 0b00001, 0b01110}},
    {U'h', {0b10000, 0b10000, 0b10110, 0b11001, 0b10001, 0b10001, 0b10001}},
    {U'i', {0b00100, 0b00000, 0b01100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {U'j', {0b00010, 0b00000, 0b00110, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100}},
    {U'k', {0b10000, 0b10000, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010}},
    {U'l', {0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {U'm', {0b00000, 0b00000, 0b11010, 0b10101, 0b10101, 0b10001, 0b10001}},
    {U'n', {0b00000, 0b00000, 0b10110, 0b11001, 0b10001, 0b10001, 0b10001}},
    {U'o', {0b00000, 0b00000, 0b01110, 0b10001, 0b10001, 0b10001, 0b01110}},
    {U'p', {0b00000, 0b00000, 0b11110, 0b10001, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000}},
    {U'q', {0b00000, 0b00000, 0b01111, 0b10001, 0b10001, 0b10001, 0b01111, 0b00001, 0b00001}},
    {U'r', {0b00000, 0b00000, 0b10110, 0b11001, 0b10000, 0b10000, 0b10000}},
    {U's', {0b00000, 0b00000, 0b01110, 0b10000, 0b01110, 0b00001, 0b11110}},
    {U't', {0b01000, 0b01000, 0b11100, 0b01000, 0b01000, 0b01001, 0b00110}},
    {U'u', {0b00000, 0b00000, 0b10001, 0b10001, 0b10001, 0b10011, 0b01101}},
    {U'v', {0b00000, 0b00000, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100}},
    {U'w', {0b00000, 0b00000, 0b10001, 0b10001, 0b10101, 0b10101, 0b01010}},
    {U'x', {0b00000, 0b00000, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001}},
    {U'y', {0b00000, 0b00000, 0b10001, 0b10001, 0b10001, 0b10001, 0b01111, 0b00001, 0b01110}},
    {U'z', {0b00000, 0b00000, 0b11111, 0b00010, 0b00100, 0b01000, 0b11111}},
    {U'|', {0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100}},
    {U'~', {0b00000, 0b00000, 0b01000, 0b10101, 0b00010, 0b00000, 0b00000}},
    {U'\u00B0', {0b01100, 0b10010, 0b10010, 0b01100, 0b00000, 0b00000, 0b00000}},
    {U'\u00B5', {0b00000, 0b00000, 0b10001, 0b10001, 0b10001, 0b10011, 0b11101, 0b10000, 0b10000}},
};

// Looks a character up by a linear scan; the reference points into the constant table and stays
// valid.
const Glyph& Find(char32_t Character) {
  for (const Glyph& Entry : kGlyphs)
    if (Entry.Character == Character) return Entry;
  // Characters without a glyph, such as '$' or '@', are shown as a question mark. The '?' entry
  // must stay in the table, or this call would repeat itself without end.
  return Find(U'?');
}

// The next character of UTF-8 text; only the two-byte forms the font has are decoded.
char32_t NextCharacter(std::string_view Text, std::size_t& Position) {
  constexpr unsigned char kTwoByteLead = 0xC0, kLeadMask = 0xE0, kContinuationBits = 0x3F;
  constexpr int kContinuationShift = 6;
  // Position must be below Text.size() on entry. It moves on by one or two bytes, which is what
  // ends the callers' loops. The cast matters where char is signed: a byte from 0x80 up would
  // otherwise be negative and pass for ASCII below.
  const auto Lead = static_cast<unsigned char>(Text[Position++]);
  // ASCII is answered as it is. Other bytes that do not start a two-byte form, and a lead byte at
  // the very end of the text, become '?', so a three-byte character counts as three question
  // marks.
  if ((Lead & kLeadMask) != kTwoByteLead || Position >= Text.size()) return Lead < 0x80 ? Lead : U'?';
  const auto Next = static_cast<unsigned char>(Text[Position++]);
  // Five bits come from the lead and six from the next byte: 0xC2 0xB0 gives (2 << 6) | 0x30 =
  // 0xB0, the degree sign.
  return static_cast<char32_t>(((Lead & ~kLeadMask) << kContinuationShift) | (Next & kContinuationBits));
}

}  // namespace

// Counts characters, not bytes, so a two-byte character takes up one advance.
int TextWidth(std::string_view Text, int Scale) {
  int Characters = 0;
  for (std::size_t Position = 0; Position < Text.size(); ++Characters) NextCharacter(Text, Position);
  // The gap after the last glyph is left out: three characters take two advances and one glyph
  // width, times Scale. Empty text needs its own case, since the formula would give it a negative
  // width.
  return Characters == 0 ? 0 : (Characters * kAdvance - (kAdvance - kGlyphWidth)) * Scale;
}

namespace {

// Only the comma stays on the line; WrapText drops the space.
constexpr std::string_view kBreakAfter = ", ";
constexpr std::string_view kLeftOver = "...";

// The longest start of Text, cut between characters, that fits Width.
std::size_t FittingLength(std::string_view Text, int Width, int Scale) {
  // The result is a length in bytes that ends on a character boundary. It stays 0 when not even
  // the first character fits, and WrapText has to allow for that.
  std::size_t Fits = 0;
  for (std::size_t Position = 0; Position < Text.size();) {
    NextCharacter(Text, Position);
    // Width grows with every character, so the first start that is too wide ends the search.
    if (TextWidth(Text.substr(0, Position), Scale) > Width) break;
    Fits = Position;
  }
  return Fits;
}

}  // namespace

// Cuts lines greedily from the front of Text until it is used up or MostLines is reached. Text is
// a view, so shortening it leaves the caller's string alone, while the lines returned are copies.
std::vector<std::string> WrapText(std::string_view Text, int Width, std::size_t MostLines, int Scale) {
  std::vector<std::string> Lines;
  while (!Text.empty() && Lines.size() < MostLines) {
    std::size_t Length = Text.size();
    if (TextWidth(Text, Scale) > Width) {
      // After the last separator that fits, else wherever the width ends.
      const std::size_t Fits = FittingLength(Text, Width, Scale);
      // One byte past the fit is searched so that a comma just inside the width counts even when
      // its space falls outside. For "ab, cd" with room for three characters, Fits is 3, the
      // search covers "ab, " and finds the separator at 2.
      const std::size_t Break = Text.substr(0, Fits + 1).rfind(kBreakAfter);
      // Break + 1 keeps the comma, giving "ab," in that example. Without a separator the line is
      // cut at the fit, and the minimum of 1 makes the loop advance even when nothing fits.
      Length = Break == std::string_view::npos ? std::max<std::size_t>(Fits, 1) : Break + 1;
    }
    Lines.emplace_back(Text.substr(0, Length));
    // One space at the cut is swallowed so that the next line does not begin with it; in the
    // example, "cd" remains.
    Text.remove_prefix(std::min(Text.size(), Length + (Text.substr(Length).starts_with(" ") ? 1 : 0)));
  }
  // Text remains here only when the line limit stopped the loop. With MostLines at 0 there is no
  // line to mark, and the result is empty.
  if (!Text.empty() && !Lines.empty()) {
    std::string& Last = Lines.back();
    // Shortens the last line against a width reduced by that of the dots. If the dots alone need
    // more than Width, nothing of the line is kept and only the dots remain.
    Last.resize(FittingLength(Last, Width - TextWidth(kLeftOver, Scale), Scale));
    Last += kLeftOver;
  }
  return Lines;
}

// X and Y give the top left corner of the first glyph, not its base line. A line break is not
// acted on: having no glyph, it shows as '?'.
void DrawText(TGuiCustomPixelMap& Map, int X, int Y, std::string_view Text, TPixel32 Color, int Scale) {
  for (std::size_t Position = 0; Position < Text.size(); X += kAdvance * Scale) {
    const Glyph& Shape = Find(NextCharacter(Text, Position));
    for (int Row = 0; Row < kHeight; ++Row)
      for (int Column = 0; Column < kGlyphWidth; ++Column) {
        // Column 0 shifts by 4 and so reads bit 4, the leftmost pixel. Clear bits are skipped,
        // which leaves the map's background visible around the letters.
        if (!(Shape.Rows[static_cast<std::size_t>(Row)] >> (kGlyphWidth - 1 - Column) & 1)) continue;
        // Each set bit becomes a square of Scale by Scale pixels: at Scale 2, column 1 fills X + 2
        // and X + 3.
        for (int Down = 0; Down < Scale; ++Down)
          for (int Across = 0; Across < Scale; ++Across) {
            // The bounds are tested for each pixel, so text that runs over an edge of the map is
            // cut there instead of being dropped whole.
            const int PixelX = X + Column * Scale + Across, PixelY = Y + Row * Scale + Down;
            if (PixelX >= 0 && PixelY >= 0 && PixelX < Map.Width() && PixelY < Map.Height())
              *Map.PixelPointer(PixelX, PixelY) = Color;
          }
      }
  }
}

}  // namespace BitmapFont
