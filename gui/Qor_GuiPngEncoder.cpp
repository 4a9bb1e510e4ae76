// SPDX-License-Identifier: GPL-3.0-or-later
// Encoding a pixel map: the colour type that holds it without loss, and per
// row the filter whose output looks most compressible.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_map>

#include "gui/Qor_GuiPixelMap.h"
#include "gui/Qor_GuiPngCoder.h"

namespace {

// Turns a pixel map into the filtered rows of a PNG image in two passes. The first surveys the
// pixels and settles one colour type and bit depth for the whole map; the second packs each row,
// compares filters on it where that applies, and appends a filter byte followed by the chosen
// bytes. The survey has to be complete before packing starts, because palette rows look up their
// entries in its colour index.
constexpr std::size_t FilterCount = 5;
constexpr std::uint8_t NoFilter = 0;

struct TPixelSurvey {
  bool AllGray = true;
  bool AllOpaque = true;
  bool FitsPalette = true;
  std::vector<TRGB24> Palette;
  std::unordered_map<std::uint32_t, std::uint8_t> PaletteIndex;
};

// Once one colour too many turns up, only the grey and opaque flags go on being updated. Alpha is
// masked off the colour key, so pixels that differ in alpha alone share an entry; PackRow must
// apply the same mask or its lookup throws.
TPixelSurvey Survey(std::span<const TPixel32> pixels) {
  TPixelSurvey survey;
  for (const TPixel32& pixel : pixels) {
    survey.AllGray = survey.AllGray && pixel.R == pixel.G && pixel.G == pixel.B;
    survey.AllOpaque = survey.AllOpaque && pixel.A == 255;
    if (!survey.FitsPalette) continue;
    const std::uint32_t color = pixel.ARGB() & 0x00FFFFFFu;
    if (survey.PaletteIndex.contains(color)) continue;
    // A full palette still fits while the remaining pixels repeat its colours, hence the lookup
    // before this test.
    if (survey.Palette.size() == TChunkPngPalette::MaximumCount) {
      survey.FitsPalette = false;
      continue;
    }
    survey.PaletteIndex.emplace(color, static_cast<std::uint8_t>(survey.Palette.size()));
    survey.Palette.push_back({pixel.R, pixel.G, pixel.B});
  }
  return survey;
}

std::uint8_t PaletteBitDepth(std::size_t colorCount) {
  if (colorCount <= 2) return 1;
  if (colorCount <= 4) return 2;
  if (colorCount <= 16) return 4;
  return 8;
}

// The raw bytes of one row in the chosen layout.
void PackRow(const TPngEncodedImage& image, const TPixelSurvey& survey, std::span<const TPixel32> row,
             std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  switch (image.ColorType) {
    case TPngColorType::Palette: {
      const int depth = image.BitDepth;
      // Rounds up to whole bytes: 5 pixels at depth 2 are 10 bits and take (10 + 7) / 8 = 2 bytes.
      // The zero fill matters because entries are ORed in.
      bytes.assign((row.size() * depth + 7) / 8, 0);
      for (std::size_t index = 0; index < row.size(); ++index) {
        const std::uint8_t entry = survey.PaletteIndex.at(row[index].ARGB() & 0x00FFFFFFu);
        const std::size_t bit = index * depth;
        // The leftmost pixel takes the highest bits: at depth 2, index 5 starts at bit 10, so its
        // entry goes into byte 1, shifted left by 8 - 2 - 2 = 4.
        bytes[bit / 8] = static_cast<std::uint8_t>(bytes[bit / 8] | entry << (8 - depth - bit % 8));
      }
      return;
    }
    case TPngColorType::GrayscaleAlpha:
      for (const TPixel32& pixel : row) bytes.insert(bytes.end(), {pixel.R, pixel.A});
      return;
    case TPngColorType::TrueColor:
      for (const TPixel32& pixel : row) bytes.insert(bytes.end(), {pixel.R, pixel.G, pixel.B});
      return;
    default:
      for (const TPixel32& pixel : row) bytes.insert(bytes.end(), {pixel.R, pixel.G, pixel.B, pixel.A});
      return;
  }
}

// Picks the neighbour closest to left + above - aboveLeft; ties go to left, then above, an order
// the decoder must share. For 10, 20 and 15 the estimate is 15, the distances are 5, 5 and 0, and
// the result is 15.
std::uint8_t PaethPredictor(int left, int above, int aboveLeft) {
  const int estimate = left + above - aboveLeft;
  const int toLeft = std::abs(estimate - left), toAbove = std::abs(estimate - above),
            toAboveLeft = std::abs(estimate - aboveLeft);
  if (toLeft <= toAbove && toLeft <= toAboveLeft) return static_cast<std::uint8_t>(left);
  return static_cast<std::uint8_t>(toAbove <= toAboveLeft ? above : aboveLeft);
}

void ApplyFilter(std::uint8_t filterType, std::span<const std::uint8_t> row, std::span<const std::uint8_t> previous,
                 std::size_t pixelBytes, std::vector<std::uint8_t>& filtered) {
  filtered.resize(row.size());
  for (std::size_t index = 0; index < row.size(); ++index) {
    const int left = index >= pixelBytes ? row[index - pixelBytes] : 0;
    const int above = previous[index];
    const int aboveLeft = index >= pixelBytes ? previous[index - pixelBytes] : 0;
    int predictor = 0;
    switch (filterType) {
      case 1: predictor = left; break;
      case 2: predictor = above; break;
      case 3: predictor = (left + above) >> 1; break;
      case 4: predictor = PaethPredictor(left, above, aboveLeft); break;
      default: break;
    }
    // Wraps modulo 256: 3 - 5 is stored as 254, and adding 5 back gives 3 again.
    filtered[index] = static_cast<std::uint8_t>(row[index] - predictor);
  }
}

// The usual heuristic: the smallest sum of the bytes read as signed values.
std::uint64_t Activity(std::span<const std::uint8_t> bytes) {
  std::uint64_t sum = 0;
  // A byte of 255 counts as -1 and adds 1, so small differences in either direction score low.
  for (std::uint8_t byte : bytes) sum += static_cast<std::uint64_t>(std::abs(static_cast<std::int8_t>(byte)));
  return sum;
}

}  // namespace

TPngEncodedImage EncodePngImage(const TGuiCustomPixelMap& pixelMap) {
  const std::size_t width = static_cast<std::size_t>(pixelMap.Width());
  const std::span<const TPixel32> pixels(pixelMap.DataPointer(), width * static_cast<std::size_t>(pixelMap.Height()));
  const TPixelSurvey survey = Survey(pixels);

  // Palette images decode opaque, so only opaque maps may become one.
  TPngEncodedImage image;
  if (!survey.AllOpaque) {
    image.ColorType = survey.AllGray ? TPngColorType::GrayscaleAlpha : TPngColorType::TrueColorAlpha;
  } else if (survey.FitsPalette) {
    image.ColorType = TPngColorType::Palette;
    image.BitDepth = PaletteBitDepth(survey.Palette.size());
    image.Palette = survey.Palette;
  } else {
    image.ColorType = TPngColorType::TrueColor;
  }

  const std::size_t pixelBytes = image.ColorType == TPngColorType::GrayscaleAlpha ? 2
                                 : image.ColorType == TPngColorType::TrueColor    ? 3
                                 : image.ColorType == TPngColorType::Palette      ? 1
                                                                                   : 4;
  // An image without pixels has no rows (not even filter bytes).
  const std::int32_t rowCount = width == 0 ? 0 : pixelMap.Height();
  std::vector<std::uint8_t> row, previous, best, candidate;
  for (std::int32_t y = 0; y < rowCount; ++y) {
    PackRow(image, survey, pixels.subspan(static_cast<std::size_t>(y) * width, width), row);
    // Gives the first row a row of zeros above it; later rows find the size already right.
    previous.resize(row.size(), 0);
    std::uint8_t bestFilter = NoFilter;
    best = row;
    if (image.ColorType != TPngColorType::Palette) {
      std::uint64_t bestActivity = Activity(row);
      for (std::uint8_t filterType = 1; filterType < FilterCount; ++filterType) {
        ApplyFilter(filterType, row, previous, pixelBytes, candidate);
        const std::uint64_t activity = Activity(candidate);
        // On a tie the lower filter number stays.
        if (activity < bestActivity) {
          bestActivity = activity;
          bestFilter = filterType;
          best.swap(candidate);
        }
      }
    }
    image.FilteredRows.push_back(bestFilter);
    image.FilteredRows.insert(image.FilteredRows.end(), best.begin(), best.end());
    // Filters predict from unfiltered bytes, so the packed row is kept for the next round, not its
    // filtered form.
    previous.swap(row);
  }
  return image;
}
