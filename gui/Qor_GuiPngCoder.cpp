// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Qor_GuiPngCoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Turns PNG row data that is already decompressed into 32-bit pixels. CreatePngDecoder looks up
// colour type and depth in a table and builds a decoder that joins an interlace driver with a
// pixel format; its constructor prepares the gamma and palette mapping. DecodeToScanline then
// sizes the row buffers with StartRows, pulls rows through NextRow, which undoes the filter, and
// passes them to TransferData. Rows must be taken strictly in stream order, because they share one
// stream position and each filter refers to the row before. Size computations stop at this largest
// value instead of wrapping, so an enormous image never looks small.
constexpr std::uint64_t Saturated = std::numeric_limits<std::uint64_t>::max();
// The gAMA value is gamma x 100000; the mapping raises to 1 / (that x 2.2e-5).
constexpr double GammaScale = 0.000022;
// Drops the top bit of the filter byte, so 129 is handled as filter 1.
constexpr std::uint8_t FilterTypeMask = 127;
// Prefills the palette, so an index beyond the last entry gives a defined colour.
constexpr TPixel32 OpaqueBlack = {0, 0, 0, 255};

std::uint64_t SaturatingMultiply(std::uint64_t left, std::uint64_t right) {
  // Dividing the limit tests for overflow without causing it, and the check for 0 keeps that
  // division valid.
  return right != 0 && left > Saturated / right ? Saturated : left * right;
}
std::uint64_t SaturatingAdd(std::uint64_t left, std::uint64_t right) {
  return left > Saturated - right ? Saturated : left + right;
}

// Gamma must not be 0, which would divide by zero; BuildPngMappingTable only calls this for other
// values. For a stored gamma of 100000 the exponent is 1 / 2.2, so 128 becomes 255 * (128 /
// 255)^0.4545, about 186. A stored 45455 gives an exponent of nearly 1 and changes almost nothing.
std::uint8_t MapGamma(double value, std::uint32_t gamma) {
  // nearbyint rounds exact halves to the even neighbour.
  return static_cast<std::uint8_t>(std::nearbyint(255.0 * std::pow(value / 255.0, 1.0 / (gamma * GammaScale))));
}

// Where a pass begins in the image and how far apart its pixels lie. In each pass the start is
// smaller than the step, which PassExtent needs to avoid going below zero.
struct TAdam7Pass {
  std::uint32_t StartRow, StartColumn, RowStep, ColumnStep;
};
// The order is that of the passes in the stream. Together they cover each pixel of an 8 x 8 block
// exactly once.
constexpr TAdam7Pass Adam7Passes[] = {
    {0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4}, {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1},
};

// Counts the positions start, start + step, ... below extent, which is a division rounded up. For
// extent 7, start 2 and step 4 it is (7 + 4 - 2 - 1) / 4 = 2, the positions 2 and 6. An extent not
// beyond start gives 0. The sum is 64 bits wide so that it cannot wrap.
std::uint32_t PassExtent(std::uint32_t extent, std::uint32_t start, std::uint32_t step) {
  return static_cast<std::uint32_t>((std::uint64_t{extent} + step - start - 1) / step);
}

// Grey, palette and unknown codes count as one channel; refusing unknown codes is left to
// PngRowBytes and CreatePngDecoder.
std::size_t ChannelCount(std::uint8_t colorType) {
  switch (static_cast<TPngColorType>(colorType)) {
    case TPngColorType::TrueColor: return 3;
    case TPngColorType::GrayscaleAlpha: return 2;
    case TPngColorType::TrueColorAlpha: return 4;
    default: return 1;
  }
}

// How many of the `count` pass columns (start + i * step) fall inside `width`.
std::int32_t ColumnsInside(std::uint32_t count, std::uint32_t start, std::uint32_t step, std::int32_t width) {
  // A negative width must be caught before the cast, which would turn it into a huge one.
  if (width <= 0 || start >= static_cast<std::uint32_t>(width)) return 0;
  // The bitmap may be narrower than the image. With start 1 and step 2, an image 10 wide has 5
  // pass columns, but a bitmap 6 wide takes only 3: columns 1, 3 and 5.
  return static_cast<std::int32_t>(std::min<std::uint64_t>(count, PassExtent(static_cast<std::uint32_t>(width), start, step)));
}

// Predicts a byte from its neighbours: whichever lies closest to left + above - aboveLeft. For 10,
// 20 and 15 the estimate is 15, so aboveLeft is returned.
std::uint8_t Paeth(std::uint8_t left, std::uint8_t above, std::uint8_t aboveLeft) {
  // Computed as int because the estimate can range from -255 to 510.
  const int estimate = left + above - aboveLeft;
  const int toLeft = std::abs(estimate - left), toAbove = std::abs(estimate - above),
            toAboveLeft = std::abs(estimate - aboveLeft);
  // Ties go to left, then above, then aboveLeft. The encoder used the same order, so changing it
  // would corrupt rows.
  if (toLeft <= toAbove && toLeft <= toAboveLeft) return left;
  return toAbove <= toAboveLeft ? above : aboveLeft;
}

// --- pixel formats: the i-th pixel of an unfiltered row.

template <int Depth>
std::uint8_t Sample(const std::uint8_t* row, std::size_t index, std::size_t samplesPerPixel, std::size_t channel) {
  if constexpr (Depth == 16) return row[2 * (index * samplesPerPixel + channel)];  // the most significant byte
  if constexpr (Depth == 8) return row[index * samplesPerPixel + channel];
  // Below 8 bits a pixel has a single sample, so samplesPerPixel and channel play no part here.
  const std::size_t bit = index * Depth;
  // Samples are packed from the high bits down. At depth 2, index 5 starts at bit 10: byte 1,
  // shifted right by 8 - 2 - 2 = 4, then masked with 3.
  return static_cast<std::uint8_t>(row[bit / 8] >> (8 - Depth - bit % 8) & ((1 << Depth) - 1));
}

// Scales a sample of fewer than 8 bits to 8 bits.
template <int Depth>
std::uint8_t Scaled(std::uint8_t sample) {
  if constexpr (Depth >= 8) return sample;
  // The division is exact for 1, 2 and 4 bits (factors 255, 85 and 17), so the largest sample
  // becomes 255. At 4 bits, 5 becomes 85.
  return static_cast<std::uint8_t>(sample * (255 / ((1 << Depth) - 1)));
}

// Each format turns one pixel of a row into blue, green, red and alpha, in that order. Formats
// without an alpha channel yield 255.
template <int Depth>
struct TGrayscaleFormat {
  static TPixel32 Pixel(const std::uint8_t* row, std::size_t index, const TPngMappingTable& table) {
    // Scaling comes before the lookup, because the table is indexed by 8-bit values.
    const std::uint8_t gray = table.Channel[Scaled<Depth>(Sample<Depth>(row, index, 1, 0))];
    return {gray, gray, gray, 255};
  }
};

template <int Depth>
struct TGrayscaleAlphaFormat {
  static TPixel32 Pixel(const std::uint8_t* row, std::size_t index, const TPngMappingTable& table) {
    const std::uint8_t gray = table.Channel[Sample<Depth>(row, index, 2, 0)];
    // Alpha bypasses the table: gamma applies to colour only.
    return {gray, gray, gray, Sample<Depth>(row, index, 2, 1)};
  }
};

template <int Depth>
struct TTrueColorFormat {
  static TPixel32 Pixel(const std::uint8_t* row, std::size_t index, const TPngMappingTable& table) {
    // The stream stores red first, so channels 2, 1 and 0 are read to get blue, green and red.
    return {table.Channel[Sample<Depth>(row, index, 3, 2)], table.Channel[Sample<Depth>(row, index, 3, 1)],
            table.Channel[Sample<Depth>(row, index, 3, 0)], 255};
  }
};

template <int Depth>
struct TTrueColorAlphaFormat {
  static TPixel32 Pixel(const std::uint8_t* row, std::size_t index, const TPngMappingTable& table) {
    return {table.Channel[Sample<Depth>(row, index, 4, 2)], table.Channel[Sample<Depth>(row, index, 4, 1)],
            table.Channel[Sample<Depth>(row, index, 4, 0)], Sample<Depth>(row, index, 4, 3)};
  }
};

template <int Depth>
struct TPaletteFormat {
  static TPixel32 Pixel(const std::uint8_t* row, std::size_t index, const TPngMappingTable& table) {
    // The sample is an index and must not be scaled. Gamma is already worked into the palette
    // entries.
    return table.Palette[Sample<Depth>(row, index, 1, 0)];
  }
};

}  // namespace

// --- the decoder classes: an interlace method (TDriver) and a pixel format

template <class TDriver, class TFormat>
class TPngDecoder final : public TDriver {
 public:
  using TDriver::TDriver;

 protected:
  // Writes count pixels, step apart, leaving those between untouched; an Adam7 pass needs that so
  // as not to overwrite pixels of other passes. The caller has already limited count to the
  // bitmap. The format is a template argument, so there is no virtual call per pixel.
  void TransferData(const std::uint8_t* row, TPixel32* destination, std::int32_t count,
                    std::int32_t step) const override {
    for (std::int32_t index = 0; index < count; ++index)
      destination[std::ptrdiff_t{index} * step] =
          TFormat::Pixel(row, static_cast<std::size_t>(index), this->FMappingTable);
  }
};

// RGBA and BGRA in the names below do not mean different outputs: the grey formats write equal
// colour channels, so the order makes no difference to them.
template <class TFormat>
using TPngNonInterlacedDecoder = TPngDecoder<TCustomPngNonInterlacedDecoder, TFormat>;
template <class TFormat>
using TPngAdam7Decoder = TPngDecoder<TCustomPngAdam7Decoder, TFormat>;

using TPngGrayscale1bitRGBADecoder = TPngNonInterlacedDecoder<TGrayscaleFormat<1>>;
using TPngGrayscale2bitRGBADecoder = TPngNonInterlacedDecoder<TGrayscaleFormat<2>>;
using TPngGrayscale4bitRGBADecoder = TPngNonInterlacedDecoder<TGrayscaleFormat<4>>;
using TPngGrayscale8bitRGBADecoder = TPngNonInterlacedDecoder<TGrayscaleFormat<8>>;
using TPngGrayscale16bitRGBADecoder = TPngNonInterlacedDecoder<TGrayscaleFormat<16>>;
using TPngTrueColor8bitBGRADecoder = TPngNonInterlacedDecoder<TTrueColorFormat<8>>;
using TPngTrueColor16bitBGRADecoder = TPngNonInterlacedDecoder<TTrueColorFormat<16>>;
template <int Depth>  // 1, 2 or 4 bits
using TPngPaletteBGRADecoder = TPngNonInterlacedDecoder<TPaletteFormat<Depth>>;
using TPngPalette8bitBGRADecoder = TPngNonInterlacedDecoder<TPaletteFormat<8>>;
using TPngGrayscaleAlpha8bitRGBADecoder = TPngNonInterlacedDecoder<TGrayscaleAlphaFormat<8>>;
using TPngGrayscaleAlpha16bitRGBADecoder = TPngNonInterlacedDecoder<TGrayscaleAlphaFormat<16>>;
using TPngTrueColorAlpha8bitBGRADecoder = TPngNonInterlacedDecoder<TTrueColorAlphaFormat<8>>;
using TPngTrueColorAlpha16bitBGRADecoder = TPngNonInterlacedDecoder<TTrueColorAlphaFormat<16>>;

using TPngAdam7Grayscale1bitRGBADecoder = TPngAdam7Decoder<TGrayscaleFormat<1>>;
using TPngAdam7Grayscale2bitRGBADecoder = TPngAdam7Decoder<TGrayscaleFormat<2>>;
using TPngAdam7Grayscale4bitRGBADecoder = TPngAdam7Decoder<TGrayscaleFormat<4>>;
using TPngAdam7Grayscale8bitRGBADecoder = TPngAdam7Decoder<TGrayscaleFormat<8>>;
using TPngAdam7Grayscale16bitRGBADecoder = TPngAdam7Decoder<TGrayscaleFormat<16>>;
using TPngAdam7TrueColor8bitBGRADecoder = TPngAdam7Decoder<TTrueColorFormat<8>>;
using TPngAdam7TrueColor16bitBGRADecoder = TPngAdam7Decoder<TTrueColorFormat<16>>;
using TPngAdam7Palette1bitBGRADecoder = TPngAdam7Decoder<TPaletteFormat<1>>;
using TPngAdam7Palette2bitBGRADecoder = TPngAdam7Decoder<TPaletteFormat<2>>;
using TPngAdam7Palette4bitBGRADecoder = TPngAdam7Decoder<TPaletteFormat<4>>;
using TPngAdam7Palette8bitBGRADecoder = TPngAdam7Decoder<TPaletteFormat<8>>;
using TPngAdam7GrayscaleAlpha8bitRGBADecoder = TPngAdam7Decoder<TGrayscaleAlphaFormat<8>>;
using TPngAdam7GrayscaleAlpha16bitRGBADecoder = TPngAdam7Decoder<TGrayscaleAlphaFormat<16>>;
using TPngAdam7TrueColorAlpha8bitBGRADecoder = TPngAdam7Decoder<TTrueColorAlphaFormat<8>>;
using TPngAdam7TrueColorAlpha16bitBGRADecoder = TPngAdam7Decoder<TTrueColorAlphaFormat<16>>;

namespace {

using TDecoderFactory = std::unique_ptr<TCustomPngDecoder> (*)(const TChunkPngImageHeader&, const TChunkPngGamma*,
                                                               const TChunkPngPalette*);

// Gives the constructors of the different decoders one function type, so that they fit into a
// table.
template <class TDecoder>
std::unique_ptr<TCustomPngDecoder> MakeDecoder(const TChunkPngImageHeader& header, const TChunkPngGamma* gamma,
                                               const TChunkPngPalette* palette) {
  return std::make_unique<TDecoder>(header, gamma, palette);
}

// One supported pairing of colour type and depth, with a factory for each interlace method.
struct TDecoderEntry {
  std::uint8_t ColorType, BitDepth;
  TDecoderFactory NonInterlaced, Adam7;
};

// A pairing missing here is refused by CreatePngDecoder. To support another, add its format and
// both factories; depths below 8 exist only for grey and palette.
constexpr TDecoderEntry Decoders[] = {
    {0, 1, MakeDecoder<TPngGrayscale1bitRGBADecoder>, MakeDecoder<TPngAdam7Grayscale1bitRGBADecoder>},
    {0, 2, MakeDecoder<TPngGrayscale2bitRGBADecoder>, MakeDecoder<TPngAdam7Grayscale2bitRGBADecoder>},
    {0, 4, MakeDecoder<TPngGrayscale4bitRGBADecoder>, MakeDecoder<TPngAdam7Grayscale4bitRGBADecoder>},
    {0, 8, MakeDecoder<TPngGrayscale8bitRGBADecoder>, MakeDecoder<TPngAdam7Grayscale8bitRGBADecoder>},
    {0, 16, MakeDecoder<TPngGrayscale16bitRGBADecoder>, MakeDecoder<TPngAdam7Grayscale16bitRGBADecoder>},
    {2, 8, MakeDecoder<TPngTrueColor8bitBGRADecoder>, MakeDecoder<TPngAdam7TrueColor8bitBGRADecoder>},
    {2, 16, MakeDecoder<TPngTrueColor16bitBGRADecoder>, MakeDecoder<TPngAdam7TrueColor16bitBGRADecoder>},
    {3, 1, MakeDecoder<TPngPaletteBGRADecoder<1>>, MakeDecoder<TPngAdam7Palette1bitBGRADecoder>},
    {3, 2, MakeDecoder<TPngPaletteBGRADecoder<2>>, MakeDecoder<TPngAdam7Palette2bitBGRADecoder>},
    {3, 4, MakeDecoder<TPngPaletteBGRADecoder<4>>, MakeDecoder<TPngAdam7Palette4bitBGRADecoder>},
    {3, 8, MakeDecoder<TPngPalette8bitBGRADecoder>, MakeDecoder<TPngAdam7Palette8bitBGRADecoder>},
    {4, 8, MakeDecoder<TPngGrayscaleAlpha8bitRGBADecoder>, MakeDecoder<TPngAdam7GrayscaleAlpha8bitRGBADecoder>},
    {4, 16, MakeDecoder<TPngGrayscaleAlpha16bitRGBADecoder>, MakeDecoder<TPngAdam7GrayscaleAlpha16bitRGBADecoder>},
    {6, 8, MakeDecoder<TPngTrueColorAlpha8bitBGRADecoder>, MakeDecoder<TPngAdam7TrueColorAlpha8bitBGRADecoder>},
    {6, 16, MakeDecoder<TPngTrueColorAlpha16bitBGRADecoder>, MakeDecoder<TPngAdam7TrueColorAlpha16bitBGRADecoder>},
};

}  // namespace

// Does the gamma arithmetic once per possible value, so that decoding a pixel needs only lookups.
// Gamma and palette may each be null.
TPngMappingTable BuildPngMappingTable(const TChunkPngImageHeader& header, const TChunkPngGamma* gamma,
                                      const TChunkPngPalette* palette) {
  const std::uint32_t gammaValue = gamma ? gamma->Gamma() : 0;
  const auto map = [gammaValue](double value) {
    // Gamma 0, stored or because there is no chunk, means no correction; the value is only
    // rounded.
    return gammaValue == 0 ? static_cast<std::uint8_t>(std::nearbyint(value)) : MapGamma(value, gammaValue);
  };
  TPngMappingTable table;
  table.Palette.fill(OpaqueBlack);
  if (header.ColorType() != TPngColorType::Palette) {
    // Only Channel is filled, as just the palette formats read Palette. The same holds the other
    // way round below.
    for (int value = 0; value < 256; ++value) table.Channel[value] = map(value);
    return table;
  }
  if (palette) {
    // The index is not limited here, so the palette must not have more entries than the table.
    for (std::size_t index = 0; index < palette->Count(); ++index) {
      const TRGB24& entry = palette->Entry(index);
      table.Palette[index] = {map(entry.B), map(entry.G), map(entry.R), 255};
    }
    return table;
  }
  // Without a palette the indexes become an even grey ramp. At depth 2 there are 3 steps, giving
  // 0, 85, 170 and 255 before gamma. Depth is capped at 8 so that the ramp ends at index 255.
  const int levels = (1 << std::min<int>(header.BitDepth(), 8)) - 1;
  for (int index = 0; index <= levels; ++index) {
    const std::uint8_t gray = map(std::nearbyint(255.0 * index / levels));
    table.Palette[index] = {gray, gray, gray, 255};
  }
  return table;
}

std::uint32_t PngImageExtent(std::int32_t headerValue) {
  // Subtracting as unsigned also handles the most negative value, which becomes 2147483648;
  // negating it as a signed number would overflow.
  return headerValue < 0 ? 0u - static_cast<std::uint32_t>(headerValue) : static_cast<std::uint32_t>(headerValue);
}

// The bytes of one row without its filter byte. Width is that of the image or of an Adam7 pass. An
// unknown colour type throws.
std::uint64_t PngRowBytes(std::uint8_t colorType, std::uint8_t bitDepth, std::uint64_t width) {
  switch (static_cast<TPngColorType>(colorType)) {
    case TPngColorType::Grayscale:
    // Rounds up to whole bytes, as each row starts on a new one: 10 pixels of 1 bit take (10 + 7)
    // / 8 = 2.
    case TPngColorType::Palette: return (width * bitDepth + 7) / 8;
    case TPngColorType::TrueColor:
    case TPngColorType::GrayscaleAlpha:
    case TPngColorType::TrueColorAlpha: return bitDepth / 8 * ChannelCount(colorType) * width;
    default: throw EPngError("Unknown color type!");
  }
}

// The number of decompressed bytes the rows occupy, filter bytes included. An 8 x 8 image of 8-bit
// grey needs 8 * 9 = 72; interlaced it has 15 shorter rows and needs 64 + 15 = 79.
std::uint64_t PngImageDataSize(const TChunkPngImageHeader& header) {
  const std::uint32_t width = PngImageExtent(header.Width()), height = PngImageExtent(header.Height());
  const auto passSize = [&header](std::uint64_t columns, std::uint64_t rows) {
    const std::uint64_t rowBytes = PngRowBytes(header.ColorTypeValue(), header.BitDepth(), columns);
    // The added 1 is the filter byte of each row. A pass without columns has no rows in the stream
    // and so no filter bytes either.
    return rowBytes == 0 ? 0 : SaturatingMultiply(rowBytes + 1, rows);
  };
  if (header.InterlaceMethod() != imAdam7) return passSize(width, height);
  std::uint64_t total = 0;
  for (const TAdam7Pass& pass : Adam7Passes)
    total = SaturatingAdd(total, passSize(PassExtent(width, pass.StartColumn, pass.ColumnStep),
                                          PassExtent(height, pass.StartRow, pass.RowStep)));
  return total;
}

// The mapping table is computed here, so later changes to the gamma or palette chunk do not reach
// this coder.
TCustomPngCoder::TCustomPngCoder(const TChunkPngImageHeader& header, const TChunkPngGamma* gamma,
                                 const TChunkPngPalette* palette)
    : FHeader(header), FGamma(gamma), FPalette(palette), FMappingTable(BuildPngMappingTable(header, gamma, palette)) {}

// Also fixes the distance to the left neighbour that the filters use. It is 6 bytes for 16-bit
// true colour, and at least 1, since packed pixels such as 1-bit grey are filtered byte by byte.
TCustomPngDecoder::TCustomPngDecoder(const TChunkPngImageHeader& header, const TChunkPngGamma* gamma,
                                     const TChunkPngPalette* palette)
    : TCustomPngCoder(header, gamma, palette),
      FWidth(PngImageExtent(header.Width())),
      FHeight(PngImageExtent(header.Height())),
      FPixelBytes(std::max<std::size_t>(1, ChannelCount(header.ColorTypeValue()) * header.BitDepth() / 8)) {}

void TCustomPngDecoder::StartRows(std::size_t rowBytes) {
  // Both buffers are cleared because the first row is filtered against a row of zeros. Hence it
  // does not matter which of them is current.
  for (std::vector<std::uint8_t>& buffer : FRowBuffer) buffer.assign(rowBytes, 0);
}

// The two buffers take turns as current and previous row. The returned row is valid until the
// next-but-one call or the next StartRows; the next call still reads it as the previous row, so
// callers must not alter it.
const std::uint8_t* TCustomPngDecoder::NextRow() {
  std::vector<std::uint8_t>& current = FRowBuffer[FCurrentRow];
  const std::vector<std::uint8_t>& previous = FRowBuffer[1 - FCurrentRow];
  // Checks the row and its filter byte before either is read, so a short stream throws here. The
  // subtraction relies on FPosition never passing the end, which this check maintains.
  if (FStream.size() - FPosition < current.size() + 1) throw Exception("Data not complete");
  const std::uint8_t filterType = FStream[FPosition];
  std::copy_n(FStream.begin() + static_cast<std::ptrdiff_t>(FPosition + 1), current.size(), current.begin());
  FPosition += current.size() + 1;
  // Works on the copy, so the stream itself stays filtered.
  UnfilterPngRow(filterType, current.data(), previous.data(), current.size(), FPixelBytes);
  // Swapped only after unfiltering; the row just decoded becomes the previous one.
  FCurrentRow = 1 - FCurrentRow;
  return current.data();
}

void TCustomPngNonInterlacedDecoder::DecodeToScanline(TObject* bitmap, std::int32_t bitmapWidth,
                                                      std::int32_t bitmapHeight, TScanLineCallback scanLineCallback) {
  StartRows(PngRowBytes(FHeader.ColorTypeValue(), FHeader.BitDepth(), FWidth));
  // Fixed for the whole image: the smaller of image and bitmap width, or 0 if the bitmap has none.
  const std::int32_t columns = ColumnsInside(FWidth, 0, 1, bitmapWidth);
  for (std::uint32_t y = 0; y < FHeight; ++y) {
    // Called for rows below the bitmap too, so a stream that ends early throws even when the
    // missing rows would not be shown. Rows already transferred stay in the bitmap.
    const std::uint8_t* row = NextRow();
    if (y < static_cast<std::uint32_t>(std::max(bitmapHeight, 0)))
      TransferData(row, scanLineCallback(bitmap, static_cast<std::int32_t>(y)), columns, 1);
  }
}

// Decodes the passes one after another, each as a small image with its own row length. Rows go
// straight to their final places, so no intermediate image is needed.
void TCustomPngAdam7Decoder::DecodeToScanline(TObject* bitmap, std::int32_t bitmapWidth, std::int32_t bitmapHeight,
                                              TScanLineCallback scanLineCallback) {
  for (const TAdam7Pass& pass : Adam7Passes) {
    const std::uint32_t passColumns = PassExtent(FWidth, pass.StartColumn, pass.ColumnStep);
    const std::uint64_t rowBytes = PngRowBytes(FHeader.ColorTypeValue(), FHeader.BitDepth(), passColumns);
    // Must match PngImageDataSize: an image 1 pixel wide has no columns in the passes starting at
    // column 1, 2 or 4, and reading filter bytes for them would shift all that follows.
    if (rowBytes == 0) continue;
    // Needed for each pass: the row length changes, and the first row of a pass must not be
    // filtered against the last row of the one before.
    StartRows(rowBytes);
    const std::int32_t columns = ColumnsInside(passColumns, pass.StartColumn, pass.ColumnStep, bitmapWidth);
    // y is the row in the image, not in the pass. A pass starting below the image does not enter
    // the loop.
    for (std::uint64_t y = pass.StartRow; y < FHeight; y += pass.RowStep) {
      const std::uint8_t* row = NextRow();
      // Skipping empty transfers also avoids moving the destination pointer past the end of a
      // narrow bitmap row.
      if (y < static_cast<std::uint64_t>(std::max(bitmapHeight, 0)) && columns > 0)
        TransferData(row, scanLineCallback(bitmap, static_cast<std::int32_t>(y)) + pass.StartColumn, columns,
                     static_cast<std::int32_t>(pass.ColumnStep));
    }
  }
}

// Restores a row in place. The left neighbours are bytes already restored, so the loops must run
// upwards. Previous must hold count restored bytes, or zeros for a first row.
void UnfilterPngRow(std::uint8_t filterType, std::uint8_t* row, const std::uint8_t* previous, std::size_t count,
                    std::size_t pixelBytes) {
  // The first pixel has no left neighbour (0), the others one pixelBytes back.
  const std::size_t lead = std::min(pixelBytes, count);
  // Adds modulo 256, as the filters require: 250 + 10 gives 4.
  const auto add = [row](std::size_t index, int predictor) {
    row[index] = static_cast<std::uint8_t>(row[index] + predictor);
  };
  switch (filterType & FilterTypeMask) {
    case 0:
      return;
    case 1:
      // The first pixel stays as it is, since its left neighbour counts as 0.
      for (std::size_t index = pixelBytes; index < count; ++index) add(index, row[index - pixelBytes]);
      return;
    case 2:
      for (std::size_t index = 0; index < count; ++index) add(index, previous[index]);
      return;
    case 3:
      // The average of 0 and the byte above.
      for (std::size_t index = 0; index < lead; ++index) add(index, previous[index] >> 1);
      // The sum is an int, so it keeps its ninth bit: 200 and 100 average to 150.
      for (std::size_t index = lead; index < count; ++index)
        add(index, (row[index - pixelBytes] + previous[index]) >> 1);
      return;
    case 4:
      for (std::size_t index = 0; index < lead; ++index) add(index, previous[index]);  // Paeth(0, above, 0)
      for (std::size_t index = lead; index < count; ++index)
        add(index, Paeth(row[index - pixelBytes], previous[index], previous[index - pixelBytes]));
      return;
    default:
      throw Exception("Unsupported Filter");
  }
}

// The only place where colour type, depth and interlace method are matched together. The result
// belongs to the caller.
std::unique_ptr<TCustomPngDecoder> CreatePngDecoder(const TChunkPngImageHeader& header, const TChunkPngGamma* gamma,
                                                    const TChunkPngPalette* palette) {
  // An interlace method above 1 skips the search and ends in the same exception as a pairing that
  // is not in the table, such as true colour at 4 bits.
  if (header.InterlaceMethod() <= imAdam7)
    for (const TDecoderEntry& entry : Decoders)
      if (entry.ColorType == header.ColorTypeValue() && entry.BitDepth == header.BitDepth())
        return (header.InterlaceMethod() == imAdam7 ? entry.Adam7 : entry.NonInterlaced)(header, gamma, palette);
  throw EPngError("Unsupported Format");
}
