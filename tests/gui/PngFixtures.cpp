// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/gui/PngFixtures.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

// Assembles PNG streams, finds and reads image files, and decodes PNG data with libpng for
// comparison. The builder starts with the signature; Header, ImageData and End pass through Chunk,
// which computes the CRC, to ChunkWithCrc, which appends the bytes. Neither chunk order nor
// contents are checked, so malformed streams can be built as well. DecodeWithLibpng reads raw
// samples from memory and applies grey scaling, palette and gamma itself.
TBytes BigEndian32(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// The size variable goes in as the buffer's capacity, the worst case from compressBound, and comes
// back as the length used, to which the buffer is then cut.
TBytes Compress(const TBytes& data) {
  uLongf size = compressBound(data.size());
  TBytes compressed(size);
  if (compress(compressed.data(), &size, data.data(), data.size()) != Z_OK) throw std::runtime_error("compress");
  compressed.resize(size);
  return compressed;
}

TPngBuilder::TPngBuilder() : FBytes{137, 80, 78, 71, 13, 10, 26, 10} {}

// Writes length, type, data and CRC in that order. The length counts the data alone, and the CRC
// is stored as given, right or wrong.
TPngBuilder& TPngBuilder::ChunkWithCrc(const std::string& type, const TBytes& data, std::uint32_t crc) {
  const TBytes length = BigEndian32(static_cast<std::uint32_t>(data.size()));
  FBytes.insert(FBytes.end(), length.begin(), length.end());
  FBytes.insert(FBytes.end(), type.begin(), type.end());
  FBytes.insert(FBytes.end(), data.begin(), data.end());
  const TBytes trailer = BigEndian32(crc);
  FBytes.insert(FBytes.end(), trailer.begin(), trailer.end());
  return *this;
}

TPngBuilder& TPngBuilder::Chunk(const std::string& type, const TBytes& data) {
  // The CRC covers type and data but not the length. Four bytes are read whatever the string's
  // length, so a type needs four characters.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
  if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));  // a null buffer resets it
  return ChunkWithCrc(type, data, static_cast<std::uint32_t>(crc));
}

TPngBuilder& TPngBuilder::Header(std::int32_t width, std::int32_t height, std::uint8_t bitDepth,
                                 std::uint8_t colorType, std::uint8_t interlace, std::uint8_t compression,
                                 std::uint8_t filter) {
  TBytes data = BigEndian32(static_cast<std::uint32_t>(width));
  const TBytes rows = BigEndian32(static_cast<std::uint32_t>(height));
  data.insert(data.end(), rows.begin(), rows.end());
  // The stream order differs from the parameter order: interlace comes last here.
  data.insert(data.end(), {bitDepth, colorType, compression, filter, interlace});
  return Chunk("IHDR", data);
}

TPngBuilder& TPngBuilder::ImageData(const TBytes& rows) { return Chunk("IDAT", Compress(rows)); }

TPngBuilder& TPngBuilder::End() { return Chunk("IEND", {}); }

std::string SuitePath(const std::string& name) { return std::string(QOR_TESTDATA_DIR) + "/pngsuite/" + name; }

std::vector<std::string> SuiteImages() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(SuitePath("")))
    if (entry.path().extension() == ".png")
      names.push_back(std::filesystem::relative(entry.path(), SuitePath("")).string());
  // Directory iteration has no fixed order; sorting makes test runs repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

TBytes ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios_base::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  return TBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

namespace {

struct TMemorySource {
  const TBytes& Bytes;
  std::size_t Position = 0;
};

// libpng expects exactly the requested count, so a short source ends in png_error, which does not
// return.
void ReadFromMemory(png_structp png, png_bytep target, png_size_t count) {
  auto* source = static_cast<TMemorySource*>(png_get_io_ptr(png));
  if (source->Position + count > source->Bytes.size()) png_error(png, "read past the end");
  std::memcpy(target, source->Bytes.data() + source->Position, count);
  source->Position += count;
}

// An error handler may not return to libpng. The exception ends up in the catch of
// DecodeWithLibpng, which frees the structures.
void RaiseError(png_structp, png_const_charp message) { throw std::runtime_error(message); }
void IgnoreWarning(png_structp, png_const_charp) {}

// A gamma of 0 means that no gAMA chunk was found, and the value is just rounded. Otherwise the
// file gamma, scaled by 100000, is combined with a display gamma of 2.2: 45455 gives an exponent
// near 1 and changes nothing, while 100000 gives 1 / 2.2 and lifts 128 to 186.
std::uint8_t Mapped(double value, png_fixed_point gamma) {
  if (gamma == 0) return static_cast<std::uint8_t>(std::nearbyint(value));
  return static_cast<std::uint8_t>(std::nearbyint(255.0 * std::pow(value / 255.0, 1.0 / (gamma * 0.000022))));
}

}  // namespace

TReferenceImage DecodeWithLibpng(const TBytes& bytes) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, RaiseError, IgnoreWarning);
  png_infop info = png_create_info_struct(png);
  TReferenceImage image;
  try {
    TMemorySource source{bytes};
    png_set_read_fn(png, &source, ReadFromMemory);
    png_read_info(png, info);
    // Colour type and depth are taken before the transformations are applied, since afterwards the
    // info describes 8-bit samples.
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    png_fixed_point gamma = 0;
    png_get_gAMA_fixed(png, info, &gamma);
    png_colorp palette = nullptr;
    int paletteCount = 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_get_PLTE(png, info, &palette, &paletteCount);
    png_set_packing(png);    // one sample per byte, values unscaled
    png_set_strip_16(png);   // the top byte of 16-bit samples
    png_set_interlace_handling(png);
    // Brings the info up to date with the settings above; row size and channel count are wrong for
    // the buffer if read earlier.
    png_read_update_info(png, info);
    image.Width = static_cast<std::int32_t>(png_get_image_width(png, info));
    image.Height = static_cast<std::int32_t>(png_get_image_height(png, info));
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_byte> samples(rowBytes * image.Height);
    std::vector<png_bytep> rows(image.Height);
    for (int y = 0; y < image.Height; ++y) rows[y] = samples.data() + rowBytes * y;
    png_read_image(png, rows.data());

    const int channels = png_get_channels(png, info);
    // Stretches short grey samples to 0..255: a factor of 255 for 1 bit, 85 for 2 bits, 17 for 4
    // bits. Palette indexes must stay unscaled.
    const double levelScale = bitDepth < 8 ? 255.0 / ((1 << bitDepth) - 1) : 1.0;
    for (int y = 0; y < image.Height; ++y)
      for (int x = 0; x < image.Width; ++x) {
        const png_byte* sample = rows[y] + x * channels;
        TPixel32 pixel{0, 0, 0, 255};
        switch (colorType) {
          case PNG_COLOR_TYPE_GRAY:
            pixel.R = pixel.G = pixel.B = Mapped(sample[0] * levelScale, gamma);
            break;
          case PNG_COLOR_TYPE_GRAY_ALPHA:
            pixel.R = pixel.G = pixel.B = Mapped(sample[0], gamma);
            pixel.A = sample[1];
            break;
          case PNG_COLOR_TYPE_RGB:
          case PNG_COLOR_TYPE_RGB_ALPHA:
            pixel.R = Mapped(sample[0], gamma);
            pixel.G = Mapped(sample[1], gamma);
            pixel.B = Mapped(sample[2], gamma);
            if (colorType == PNG_COLOR_TYPE_RGB_ALPHA) pixel.A = sample[3];
            break;
          case PNG_COLOR_TYPE_PALETTE:
            // An index past the palette leaves the pixel opaque black.
            if (sample[0] < paletteCount) {
              pixel.R = Mapped(palette[sample[0]].red, gamma);
              pixel.G = Mapped(palette[sample[0]].green, gamma);
              pixel.B = Mapped(palette[sample[0]].blue, gamma);
            }
            break;
        }
        image.Pixels.push_back(pixel);
      }
  } catch (...) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}
