// SPDX-License-Identifier: GPL-3.0-or-later
// PNG reading against the PNG suite and libpng, writing round trips, and
// the failure of every malformed stream with its own message.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <random>
#include <sstream>

#include "tests/gui/PngFixtures.h"
#include "gui/Qor_GuiPixelMap.h"
#include "gui/Qor_GuiPng.h"
#include "gui/Qor_GuiPngCrc.h"
#include "gui/Qor_GuiStreams.h"

namespace {

// Checks PNG reading and writing from whole files down to chunks and CRCs. Decode goes through the
// pixel map's general loader, which picks the format from the stream; other tests load the PNG
// object itself, inspect its chunks and render it with AssignTo or DrawToPixelMap. Expected pixels
// come from DecodeWithLibpng, from a twin file or from values worked out by hand, and failures are
// compared by message text. Hand-made streams start from TPngBuilder, so that a chunk can be wrong
// on purpose.
std::unique_ptr<TGuiPixelMapMemory> Decode(const TBytes& png) {
  TMemoryInputStream stream(png);
  auto map = std::make_unique<TGuiPixelMapMemory>();
  map->LoadFromStream(stream);
  return map;
}

// Loads the chunks and renders the pixels in two steps, because the gamma chunk has to be dropped
// after the first and before the second.
std::unique_ptr<TGuiPixelMapMemory> DecodeWithoutGamma(const TBytes& png) {
  TMemoryInputStream stream(png);
  TPortableNetworkGraphicPixel32 image;
  image.LoadFromStream(stream);
  image.RemoveGammaInformation();
  auto map = std::make_unique<TGuiPixelMapMemory>();
  image.AssignTo(*map);
  return map;
}

// Catches std::exception, so a failure from the standard library also comes back as text and shows
// up as a wrong message instead of ending the test.
std::string FailureOf(const TBytes& png) {
  try {
    Decode(png);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no failure";
}

// The sizes are compared first, which keeps the pixel index inside both images. ASSERT leaves just
// this function: the first differing pixel ends the comparison of one image, and a caller's loop
// goes on with the next.
void ExpectPixels(const TGuiCustomPixelMap& map, const TReferenceImage& reference, const std::string& name) {
  ASSERT_EQ(map.Width(), reference.Width) << name;
  ASSERT_EQ(map.Height(), reference.Height) << name;
  for (int index = 0; index < reference.Width * reference.Height; ++index)
    ASSERT_EQ(map.DataPointer()[index], reference.Pixels[index])
        << name << " pixel " << index % reference.Width << "," << index / reference.Width;
}

TBytes EncodeToBytes(const TGuiCustomPixelMap& map) {
  TPortableNetworkGraphicPixel32 image;
  image.Assign(map);
  std::ostringstream stream;
  image.SaveToStream(stream);
  const std::string text = stream.str();
  return TBytes(text.begin(), text.end());
}

// A 3 x 2 grey image, 8 bits, rows unfiltered.
const TBytes GrayRows = {0, 10, 20, 30, 0, 40, 50, 60};

// Returns the builder with signature and header alone, so that callers can add good or bad chunks.
// The header fits GrayRows: two rows of one filter byte and three samples, 8 bytes in total.
TPngBuilder GrayImage() {
  TPngBuilder builder;
  builder.Header(3, 2, 8, 0);
  return builder;
}

TEST(PngSuite, EveryImageDecodesLikeLibpngThroughTheMapping) {
  const std::vector<std::string> images = SuiteImages();
  // Without a minimum count, a wrong or empty directory would let the loop pass without comparing
  // anything.
  ASSERT_GE(images.size(), 50u);
  for (const std::string& name : images) {
    const TBytes bytes = ReadFile(SuitePath(name));
    ExpectPixels(*Decode(bytes), DecodeWithLibpng(bytes), name);
  }
}

TEST(PngSuite, InterlacedImagesDecodeLikeTheirPlainTwins) {
  int pairs = 0;
  for (const std::string& name : SuiteImages()) {
    const std::filesystem::path path(name);
    const std::string file = path.filename().string();
    if (file[0] != 'i') continue;
    // The twin's name is the file name without its leading i, looked up in the root of the suite
    // whatever folder the interlaced file is in. Files without a twin are passed over.
    const std::filesystem::path twin = std::filesystem::path(SuitePath("")) / file.substr(1);
    if (!std::filesystem::exists(twin)) continue;
    // The suite's interlaced files carry no gAMA chunk: compare the samples.
    const auto interlaced = DecodeWithoutGamma(ReadFile(SuitePath(name)));
    const auto plain = DecodeWithoutGamma(ReadFile(twin.string()));
    EXPECT_TRUE(interlaced->Equals(*plain)) << name;
    ++pairs;
  }
  // Guards against a naming change that would make the loop skip its way to success.
  EXPECT_GE(pairs, 20);
}

TEST(PngSuite, ChunksLandInTheirSlotsAndLists) {
  TPortableNetworkGraphicPixel32 image;
  const TBytes bytes = ReadFile(SuitePath("basn3p08.png"));
  TMemoryInputStream stream(bytes);
  image.LoadFromStream(stream);
  EXPECT_EQ(image.Width(), 32);
  EXPECT_EQ(image.ColorType(), TPngColorType::Palette);
  ASSERT_NE(image.PaletteChunk(), nullptr);
  EXPECT_EQ(image.PaletteChunk()->Count(), 256u);
  EXPECT_TRUE(image.HasGammaInformation());
  EXPECT_EQ(image.Gamma(), 100000u);
  EXPECT_GE(image.DataChunkList().Count(), 1u);
}

TEST(PngResources, ThePicturesDecodeToTheirSamplesAndKeepTheirText) {
  for (const char* name : {"Background.png", "Foreground.png"}) {
    const TBytes bytes = ReadFile(std::string(QOR_RESOURCES_DIR) + "/" + name);
    const auto map = Decode(bytes);
    EXPECT_EQ(map->Width(), 302);
    EXPECT_EQ(map->Height(), 256);
    ExpectPixels(*map, DecodeWithLibpng(bytes), name);
    TPortableNetworkGraphicPixel32 image;
    TMemoryInputStream stream(bytes);
    image.LoadFromStream(stream);
    EXPECT_EQ(image.ColorType(), TPngColorType::TrueColorAlpha);
    // One text chunk with this keyword is enough; the cast yields null for other chunk types,
    // which are skipped.
    bool software = false;
    for (std::size_t index = 0; index < image.AdditionalChunkList().Count(); ++index)
      if (const auto* text = dynamic_cast<const TChunkPngTextChunk*>(&image.AdditionalChunkList().Item(index)))
        software = software || text->Keyword() == "Software";
    EXPECT_TRUE(software) << name;
  }
}

TEST(PngRoundTrip, EncodedMapsReadBackIdenticallyByBothDecoders) {
  std::mt19937 random(5);
  struct TCase {
    const char* Name;
    int Width, Height;
    // std::function is needed because the lambdas capture the random generator or the grey helper.
    std::function<TPixel32(int, int)> Pixel;
    TPngColorType Expected;
  };
  const auto gray = [](std::uint8_t value, std::uint8_t alpha) { return TPixel32{value, value, value, alpha}; };
  // The encoder picks the colour type from the pixels, and the cases pin its choice. Opaque maps
  // of up to 256 colours become palette images, even the grey ramp with its 16 * 16 = 256 shades;
  // the 400 random opaque pixels need true colour. Alpha below 255 rules the palette out, leaving
  // grey with alpha or true colour with alpha. Widths such as 9 and 13 make packed rows end inside
  // a byte.
  const TCase cases[] = {
      {"random rgba", 37, 11, [&](int, int) { return TPixel32::FromARGB(random()); }, TPngColorType::TrueColorAlpha},
      {"random opaque", 40, 10, [&](int, int) { return TPixel32::FromARGB(random() | 0xFF000000u); }, TPngColorType::TrueColor},
      {"grey with alpha", 9, 5, [&](int x, int y) { return gray(static_cast<std::uint8_t>(x * 20), static_cast<std::uint8_t>(y * 60)); },
       TPngColorType::GrayscaleAlpha},
      {"two colours", 9, 3, [&](int x, int y) { return gray((x + y) % 2 ? 255 : 0, 255); }, TPngColorType::Palette},
      {"four colours", 13, 2, [&](int x, int) { return TPixel32{static_cast<std::uint8_t>(x % 4 * 60), 3, 4, 255}; },
       TPngColorType::Palette},
      {"sixteen colours", 5, 5, [&](int x, int y) { return TPixel32{static_cast<std::uint8_t>(x * 5 + y), 9, 9, 255}; },
       TPngColorType::Palette},
      {"opaque grey ramp", 16, 16, [&](int x, int y) { return gray(static_cast<std::uint8_t>(16 * y + x), 255); },
       TPngColorType::Palette},
      {"few colours translucent", 4, 4, [&](int x, int) { return TPixel32{1, 2, 3, static_cast<std::uint8_t>(x * 50)}; },
       TPngColorType::TrueColorAlpha},
      {"single pixel", 1, 1, [&](int, int) { return TPixel32{1, 2, 3, 4}; }, TPngColorType::TrueColorAlpha},
  };
  for (const TCase& test : cases) {
    TGuiPixelMapMemory map(test.Width, test.Height);
    for (int y = 0; y < test.Height; ++y)
      for (int x = 0; x < test.Width; ++x) *map.PixelPointer(x, y) = test.Pixel(x, y);
    const TBytes png = EncodeToBytes(map);
    TPortableNetworkGraphicPixel32 image;
    TMemoryInputStream stream(png);
    image.LoadFromStream(stream);
    EXPECT_EQ(image.ColorType(), test.Expected) << test.Name;
    // Both decoders have to return the original pixels, so an error shared by the encoder and its
    // own decoder is still caught by libpng.
    EXPECT_TRUE(Decode(png)->Equals(map)) << test.Name;
    ExpectPixels(map, DecodeWithLibpng(png), test.Name);
  }
}

TEST(PngRoundTrip, SavesThroughTheFileRegistryAndKeepsTextChunks) {
  TGuiPixelMapMemory map(3, 2);
  map.Clear(TPixel32{10, 20, 30, 200});
  const std::string path = testing::TempDir() + "/roundtrip.png";
  map.SaveToFile(path);
  TGuiPixelMapMemory loaded;
  loaded.LoadFromFile(path);
  EXPECT_TRUE(loaded.Equals(map));

  const TPngText texts[] = {{"Software", "Rotaphon"}};
  std::stringstream stream;
  WritePng(map, stream, texts, 1);
  TPortableNetworkGraphicPixel32 reread;
  reread.LoadFromStream(stream);
  ASSERT_EQ(reread.AdditionalChunkList().Count(), 1u);
  // A cast to a reference throws if the chunk is of another type; the count check before it
  // ensures that item 0 exists.
  const auto& text = dynamic_cast<const TChunkPngTextChunk&>(reread.AdditionalChunkList().Item(0));
  EXPECT_EQ(text.Keyword(), "Software");
  EXPECT_EQ(text.Text(), "Rotaphon");
  TGuiPixelMapMemory decoded;
  reread.AssignTo(decoded);
  EXPECT_TRUE(decoded.Equals(map));
  std::filesystem::remove(path);
}

TEST(PngDecode, SmallImagesDecodeByTheirRules) {
  struct TCase {
    const char* Name;
    TBytes Png;
    int X, Y;
    TPixel32 Expected;
  };
  const TBytes palette = {255, 0, 0, 0, 255, 0};
  // The numbers follow from the format. Gamma 100000 turns 128 into 255 * (128 / 255)^(1 / 2.2) =
  // 186, while 45455 times 2.2 is close to 1 and leaves it alone. In the palette cases index 1 is
  // green and index 0 red, which reads {0, 0, 255, 255} in blue-first order. The byte 0x20 holds
  // the 2-bit samples 0, 2, 0, 0, and without a PLTE chunk sample 2 becomes 2 * 85 = 170. Of the
  // 16-bit samples 0x1234 and 0x5678, the top bytes give grey 0x12 and alpha 0x56.
  const TCase cases[] = {
      // The ninth pixel of a 1-bit row is the top bit of its second byte.
      {"1-bit ninth pixel", TPngBuilder().Header(9, 1, 1, 0).ImageData({0, 0x00, 0x80}).End().Bytes(), 8, 0,
       {255, 255, 255, 255}},
      {"gamma 1.0", TPngBuilder().Header(1, 1, 8, 0).Chunk("gAMA", BigEndian32(100000)).ImageData({0, 128}).End().Bytes(),
       0, 0, {186, 186, 186, 255}},
      {"gamma 1/2.2 near identity",
       TPngBuilder().Header(1, 1, 8, 0).Chunk("gAMA", BigEndian32(45455)).ImageData({0, 128}).End().Bytes(), 0, 0,
       {128, 128, 128, 255}},
      {"palette with tRNS is opaque",
       TPngBuilder().Header(2, 1, 8, 3).Chunk("PLTE", palette).Chunk("tRNS", {0, 0}).ImageData({0, 1, 0}).End().Bytes(),
       0, 0, {0, 255, 0, 255}},
      {"PLTE after IDAT", TPngBuilder().Header(2, 1, 8, 3).ImageData({0, 1, 0}).Chunk("PLTE", palette).End().Bytes(), 1, 0,
       {0, 0, 255, 255}},
      {"index beyond the palette is opaque black",
       TPngBuilder().Header(2, 1, 8, 3).Chunk("PLTE", palette).ImageData({0, 1, 200}).End().Bytes(), 1, 0,
       {0, 0, 0, 255}},
      {"palette without PLTE is a grey ramp", TPngBuilder().Header(2, 1, 2, 3).ImageData({0, 0x20}).End().Bytes(), 1, 0,
       {170, 170, 170, 255}},
      // Filter 132 is Paeth (4): the second row adds its upper neighbour.
      {"filter 132", TPngBuilder().Header(1, 2, 8, 0).ImageData({0, 100, 132, 5}).End().Bytes(), 0, 1,
       {105, 105, 105, 255}},
      {"16-bit top byte", TPngBuilder().Header(1, 1, 16, 4).ImageData({0, 0x12, 0x34, 0x56, 0x78}).End().Bytes(), 0, 0,
       {0x12, 0x12, 0x12, 0x56}},
      {"stream without IEND", TPngBuilder().Header(1, 1, 8, 0).ImageData({0, 7}).Bytes(), 0, 0, {7, 7, 7, 255}},
  };
  for (const TCase& test : cases) {
    EXPECT_EQ(*Decode(test.Png)->PixelPointer(test.X, test.Y), test.Expected) << test.Name;
  }
}

TEST(PngDecode, MapsOfOtherSizesTakeWhatFits) {
  const TBytes png = GrayImage().ImageData(GrayRows).End().Bytes();
  TPortableNetworkGraphicPixel32 image;
  TMemoryInputStream stream(png);
  image.LoadFromStream(stream);
  TGuiPixelMapMemory small(2, 1), large(5, 4);
  // DrawToPixelMap keeps the map's size. The small map gets the top left 2 x 1 pixels, and in the
  // large one the pixels beyond column 2 or row 1 keep their zero value.
  image.DrawToPixelMap(small);
  image.DrawToPixelMap(large);
  EXPECT_EQ(*small.PixelPointer(1, 0), (TPixel32{20, 20, 20, 255}));
  EXPECT_EQ(*large.PixelPointer(2, 1), (TPixel32{60, 60, 60, 255}));
  EXPECT_EQ(*large.PixelPointer(3, 1), TPixel32{});
  EXPECT_EQ(*large.PixelPointer(0, 2), TPixel32{});
}

TEST(PngDecode, TwoDataChunksDecodeLikeTheirConcatenation) {
  const TBytes compressed = Compress(GrayRows);
  // The cut falls three bytes behind the 2-byte zlib header, so neither half is a complete stream.
  // Decompression has to carry on from one chunk into the next instead of starting afresh.
  const TBytes first(compressed.begin(), compressed.begin() + 5), second(compressed.begin() + 5, compressed.end());
  const TBytes split = GrayImage().Chunk("IDAT", first).Chunk("IDAT", second).End().Bytes();
  const TBytes whole = GrayImage().Chunk("IDAT", compressed).End().Bytes();
  const auto map = Decode(split);
  EXPECT_TRUE(map->Equals(*Decode(whole)));
  EXPECT_EQ(*map->PixelPointer(2, 1), (TPixel32{60, 60, 60, 255}));
}

TEST(PngDecode, UnterminatedTextFieldsAreBoundedToTheChunk) {
  const TBytes longKeyword(200, 'k');
  const TBytes png =
      GrayImage().Chunk("tEXt", longKeyword).Chunk("iTXt", {'a', 'b'}).Chunk("zTXt", {'z'}).ImageData(GrayRows).End().Bytes();
  TPortableNetworkGraphicPixel32 image;
  TMemoryInputStream stream(png);
  image.LoadFromStream(stream);
  ASSERT_EQ(image.AdditionalChunkList().Count(), 3u);
  const auto& text = dynamic_cast<const TChunkPngTextChunk&>(image.AdditionalChunkList().Item(0));
  // No zero byte ends the keyword, so it is cut at 80 characters although the chunk holds 200, and
  // the text after it is empty. The two-byte iTXt chunk yields what it has.
  EXPECT_EQ(text.Keyword(), std::string(80, 'k'));
  EXPECT_EQ(text.Text(), "");
  EXPECT_EQ(dynamic_cast<const TChunkPngInternationalTextChunk&>(image.AdditionalChunkList().Item(1)).Keyword(), "ab");
}

TEST(PngDecode, ImagesLargerThanTheirDataAllocateNothing) {
  // 100000 x 100000 pixels claimed by a few bytes of data.
  const TBytes png = TPngBuilder().Header(100000, 100000, 8, 6).ImageData({0, 1, 2, 3, 4}).End().Bytes();
  TMemoryInputStream stream(png);
  TGuiPixelMapMemory map;
  // At four bytes per pixel the claimed image needs 40,000,000,000 bytes. FailureOf would also
  // return the text of a std::bad_alloc, so this message rules out a failed allocation as the
  // outcome.
  EXPECT_EQ(FailureOf(png), "Data not complete");
  EXPECT_EQ(map.DataSize(), 0);
}

TEST(PngFailures, EachMalformedStreamReportsItsMessage) {
  const TBytes valid = GrayImage().ImageData(GrayRows).End().Bytes();
  // Flips the lowest bit of one byte. Damage at offset 1 stops the stream from being recognised as
  // PNG, so it ends with the bitmap reader's message; damage at offset 6 still reaches the PNG
  // reader, which refuses it.
  const auto changed = [&valid](std::size_t offset) {
    TBytes bytes = valid;
    bytes[offset] ^= 0x01;
    return bytes;
  };
  // Builds a one-row image around the header values under test, with correct CRCs, so that the
  // refusal comes from the values themselves.
  const auto header = [](std::int32_t width, std::uint8_t depth, std::uint8_t type, std::uint8_t interlace = 0,
                         std::uint8_t compression = 0, std::uint8_t filter = 0) {
    return TPngBuilder().Header(width, 1, depth, type, interlace, compression, filter).ImageData({0, 1}).End().Bytes();
  };
  TBytes truncated = valid;
  // Twenty bytes are the 12 of IEND, the CRC of IDAT and the last four bytes of its data.
  truncated.resize(valid.size() - 20);
  TBytes badEnd = valid;
  badEnd.back() ^= 0xFF;
  TBytes cutEnd = valid;
  cutEnd.resize(valid.size() - 2);
  const TBytes gamma = BigEndian32(100000);
  const TBytes compressed = Compress(GrayRows);
  // Drops the 4-byte checksum and the last two bytes of deflate data. The chunk gets a matching
  // CRC, so the fault surfaces in decompression.
  const TBytes cutShort(compressed.begin(), compressed.end() - 6);
  TBytes longChunk = GrayImage().Bytes();
  // The length announces 100 bytes, but eight follow the chunk type.
  for (std::uint8_t byte : BigEndian32(100)) longChunk.push_back(byte);
  longChunk.insert(longChunk.end(), {'t', 'E', 'X', 't', 1, 2, 3, 4, 5, 6, 7, 8});
  struct TCase {
    const char* Name;
    TBytes Png;
    const char* Message;
  };
  // Offset 8 + 8 + 9 passes the signature, the chunk's length and type, and nine header bytes, and
  // so hits the colour type; the CRC has to be reported before the changed value is judged.
  // Counting back from the end, 12 bytes of IEND and 6 more reach the data of IDAT just before its
  // CRC. A palette needs a multiple of three bytes, so 4 is incomplete, and 3 * 257 is one entry
  // too many. True colour needs three sBIT bytes, one per channel.
  const TCase cases[] = {
      {"truncated", truncated, "Not a valid PNG file"},
      {"bad signature", changed(6), "Not a valid PNG file"},
      {"no signature at all", changed(1), "Invalid bitmap header found!"},
      {"signature only", TPngBuilder().Bytes(), "Not a valid PNG file"},
      {"first chunk not IHDR", TPngBuilder().Chunk("gAMA", gamma).Bytes(), "Not a valid PNG file"},
      {"second IHDR", GrayImage().Header(3, 2, 8, 0).End().Bytes(), "Not a valid PNG file"},
      {"chunk longer than the stream", longChunk, "Not a valid PNG file"},
      {"wrong CRC", GrayImage().ChunkWithCrc("tEXt", {}, 0).Bytes(), "CRC Error"},
      {"changed header byte", changed(8 + 8 + 9), "CRC Error"},
      {"changed data byte", changed(valid.size() - 12 - 6), "CRC Error"},
      {"bad IEND", badEnd, "CRC Error"},
      {"IEND without its CRC", cutEnd, "Not a valid PNG file"},
      {"two gAMA", GrayImage().Chunk("gAMA", gamma).Chunk("gAMA", gamma).End().Bytes(), "Gamma chunk defined twice!"},
      {"two cHRM", GrayImage().Chunk("cHRM", TBytes(32)).Chunk("cHRM", TBytes(32)).End().Bytes(),
       "Primary chromaticities chunk defined twice!"},
      {"two tIME", GrayImage().Chunk("tIME", TBytes(7)).Chunk("tIME", TBytes(7)).End().Bytes(), "Time chunk appears twice!"},
      {"two sBIT", GrayImage().Chunk("sBIT", {8}).Chunk("sBIT", {8}).End().Bytes(), "Several significant bits chunks found"},
      {"two pHYs", GrayImage().Chunk("pHYs", TBytes(9)).Chunk("pHYs", TBytes(9)).End().Bytes(),
       "Several physical pixel dimenson chunks found"},
      {"two PLTE", GrayImage().Chunk("PLTE", TBytes(3)).Chunk("PLTE", TBytes(3)).End().Bytes(), "Palette chunk defined twice!"},
      {"short IHDR", TPngBuilder().Chunk("IHDR", TBytes(12)).End().Bytes(), "Chunk size too small!"},
      {"short gAMA", GrayImage().Chunk("gAMA", {1, 2, 3}).End().Bytes(), "Chunk size too small!"},
      {"short pHYs", GrayImage().Chunk("pHYs", TBytes(8)).End().Bytes(), "Chunk size too small!"},
      {"short sBIT for truecolour", TPngBuilder().Header(1, 1, 8, 2).Chunk("sBIT", {8, 8}).End().Bytes(),
       "Chunk size too small!"},
      {"palette incomplete", GrayImage().Chunk("PLTE", TBytes(4)).End().Bytes(), "Palette is incomplete"},
      {"palette too long", GrayImage().Chunk("PLTE", TBytes(3 * 257)).End().Bytes(), "Palette is limited to 256 entries"},
      {"grey of 3 bits", header(1, 3, 0), "Wrong Bitdepth"},
      {"truecolour of 4 bits", header(1, 4, 2), "Wrong Bitdepth"},
      {"palette of 16 bits", header(1, 16, 3), "Wrong Bitdepth"},
      {"compression method", header(1, 8, 0, 0, 1), "Unsupported compression method"},
      {"filter method", header(1, 8, 0, 0, 0, 1), "Unsupported filter method"},
      {"interlace method", header(1, 8, 0, 2), "Unsupported interlace method"},
      {"colour type 5", header(1, 8, 5), "Unsupported Format"},
      {"row filter 5", TPngBuilder().Header(1, 1, 8, 0).ImageData({5, 1}).End().Bytes(), "Unsupported Filter"},
      {"rows missing", GrayImage().ImageData({0, 1, 2, 3}).End().Bytes(), "Data not complete"},
      {"not zlib", GrayImage().Chunk("IDAT", TBytes(12, 0xFF)).End().Bytes(), "Error during decompression"},
      {"zlib cut short", GrayImage().Chunk("IDAT", cutShort).End().Bytes(),
       "Error during decompression"},
      {"invalid chunk type", GrayImage().Chunk("t\x01Xt", {}).End().Bytes(), "Not a valid PNG file"},
  };
  for (const TCase& test : cases) EXPECT_EQ(FailureOf(test.Png), test.Message) << test.Name;
}

TEST(PngFailures, ObjectModelMisuseIsRefused) {
  TPortableNetworkGraphicPixel32 image;
  // The stated return type matters: without it the lambda would return a const char pointer into
  // the exception, which is gone once the handler ends. Returning std::string copies the text in
  // time.
  const auto failure = [](const std::function<void()>& action) -> std::string {
    try {
      action();
    } catch (const std::exception& error) {
      return error.what();
    }
    return "no failure";
  };
  EXPECT_EQ(failure([&] { image.SetCompressionLevel(0); }), "Invalid compression level");
  EXPECT_EQ(failure([&] { image.SetCompressionLevel(10); }), "Invalid compression level");
  EXPECT_EQ(failure([&] { image.SetWidth(1); }), "Width may not be specified directly yet!");
  EXPECT_EQ(failure([&] { image.SetGamma(1); }), "Gamma may not be specified directly yet!");
  EXPECT_EQ(failure([&] { image.SetInterlaceMethod(1); }), "Interlace Method may not be specified directly yet!");
  EXPECT_EQ(failure([&] { image.SetPixelsPerUnitX(0); }), "Pixel per unit may not be zero!");
  EXPECT_EQ(failure([&] { image.SetPixelUnit(2); }), "Unspecified unit");
  // The two refused calls above must not have created a pixel dimension chunk. The first accepted
  // value below does.
  EXPECT_FALSE(image.HasPhysicalPixelDimensionsInformation());
  image.SetPixelsPerUnitY(3780);
  EXPECT_TRUE(image.HasPhysicalPixelDimensionsInformation());
  EXPECT_EQ(image.PixelsPerUnitY(), 3780u);
  EXPECT_EQ(failure([] { TChunkPngTransparency chunk(nullptr); }), "The provided header is not valid!");
  TChunkPngGamma gamma;
  EXPECT_EQ(failure([&] { gamma.SetChunkName(ChunkNameOf("gAMB")); }), "Chunk name must always be 'gAMA'");
  TChunkPngPalette palette;
  EXPECT_EQ(failure([&] { palette.SetCount(257); }), "Palette is limited to 256 entries");
  EXPECT_EQ(failure([&] { palette.Entry(0); }), "Index out of bounds (0)");
  TPngChunkList list;
  // Deleting from an empty list has its own message, while reading from it reports the index.
  EXPECT_EQ(failure([&] { list.Delete(0); }), "Chunk list is empty");
  EXPECT_EQ(failure([&] { list.Item(3); }), "Index out of bounds (3)");
  EXPECT_EQ(failure([] { TChunkPngImageHistogram().DataBytes(); }), "Not yet implemented");
}

TEST(PngFormat, RecognisesStreamsAndExtensionsWithoutMovingTheStream) {
  const TBytes png = GrayImage().ImageData(GrayRows).End().Bytes();
  TMemoryInputStream stream(png);
  stream.seekg(0);
  EXPECT_TRUE(TPortableNetworkGraphic::CanLoad(stream));
  // CanLoad has to put the position back, since the loader that follows reads from the signature
  // again. The lookup by stream at the end of the test relies on this too.
  EXPECT_EQ(stream.tellg(), 0);
  const TBytes shortStream = {137, 80, 78};
  TMemoryInputStream tooShort(shortStream);
  EXPECT_FALSE(TPortableNetworkGraphic::CanLoad(tooShort));
  EXPECT_TRUE(TPortableNetworkGraphic::CanHandleExtension(".png"));
  EXPECT_TRUE(TPortableNetworkGraphic::CanHandleExtension(".PNG"));
  EXPECT_FALSE(TPortableNetworkGraphic::CanHandleExtension(".bmp"));
  // Comparing addresses shows that the lookup returns the registered format object itself.
  EXPECT_EQ(FindFileFormatByExtension(".png"), &PortableNetworkGraphicFormat);
  EXPECT_EQ(FindFileFormatByStream(stream), &PortableNetworkGraphicFormat);
}

TEST(PngCrc, MatchesZlib) {
  std::mt19937 random(3);
  TBytes bytes(1000);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
  // Covers the empty input, a single byte, one full group of four, and a long run with and without
  // an incomplete group at its end.
  for (std::size_t length : {0u, 1u, 4u, 999u, 1000u})
    EXPECT_EQ(PngCrc::Of(std::span(bytes).first(length)), crc32(0, bytes.data(), static_cast<uInt>(length))) << length;
}

TEST(ChunkFramework, HeaderLayoutsFollowTheFlags) {
  struct TCase {
    TChunkFlags Flags;
    TBytes Expected;
  };
  // By default the name comes first and the size follows with its lowest byte in front. Size first
  // with reversed byte order is the arrangement PNG uses. Padding adds a zero byte after three
  // data bytes but leaves the size at 3. Counting the chunk header in the size gives 4 + 4 + 3 =
  // 11.
  const TCase cases[] = {
      {{}, {'a', 'b', 'c', 'd', 3, 0, 0, 0, 1, 2, 3}},
      {{cfSizeFirst, cfReversedByteOrder}, {0, 0, 0, 3, 'a', 'b', 'c', 'd', 1, 2, 3}},
      {{cfPadSize}, {'a', 'b', 'c', 'd', 3, 0, 0, 0, 1, 2, 3, 0}},
      {{cfIncludeChunkInSize}, {'a', 'b', 'c', 'd', 11, 0, 0, 0, 1, 2, 3}},
  };
  for (const TCase& test : cases) {
    TUnknownChunk chunk(test.Flags);
    chunk.SetChunkName(ChunkNameOf("abcd"));
    chunk.SetData(TBytes{1, 2, 3});
    std::stringstream stream;
    chunk.SaveToStream(stream);
    const std::string written = stream.str();
    EXPECT_EQ(TBytes(written.begin(), written.end()), test.Expected) << int(test.Flags.Bits());
    // Nothing in the written bytes tells which layout was used, so the reader needs the same
    // flags. The data must come back as three bytes, without padding or header counted in.
    TUnknownChunk reread(test.Flags);
    reread.LoadFromStream(stream);
    EXPECT_EQ(reread.ChunkName(), ChunkNameOf("abcd"));
    EXPECT_EQ(reread.DataStream(), (TBytes{1, 2, 3}));
  }
}

}  // namespace
