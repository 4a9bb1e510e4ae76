// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel and byte maps: sizing, primitives, composition, streams.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/Qor_Exception.h"
#include "gui/Qor_GuiBlend.h"
#include "gui/Qor_GuiByteMap.h"
#include "gui/Qor_GuiPixelMap.h"
#include "gui/Qor_GuiStreams.h"

namespace {

// Drives in-memory pixel and byte maps through sizing, drawing, composition, streaming and
// painting, and compares the resulting pixels, sizes and callbacks. A typical test numbers or
// clears a map, applies one operation, then reads it through PixelPointer or collects the changed
// coordinates with Touched. TRecorder logs a map's callbacks and TRecordingCanvas the blocks
// painted, so that order and contents can be compared afterwards. Expected blends come from the
// single-pixel blend functions. Pixel literals list blue, green, red, alpha.
constexpr TPixel32 Red = {0, 0, 255, 255};
constexpr TPixel32 HalfGreen = {0, 255, 0, 128};
constexpr TPixel32 White = {255, 255, 255, 255};

// Records the callbacks a map sends, with the block size seen at the time.
struct TRecorder : TObject {
  explicit TRecorder(TGuiCustomMap& map) : Map(map) {
    map.SetOnChange(TNotifyEvent(this, &TRecorder::Change));
    map.SetOnResize(TNotifyEvent(this, &TRecorder::Resize));
  }
  void Change(TObject*) { Events.push_back("change"); }
  // The size is read during the callback, so the text tells whether the block had already been
  // replaced when the event fired.
  void Resize(TObject*) { Events.push_back("resize " + std::to_string(Map.DataSize())); }
  TGuiCustomMap& Map;
  std::vector<std::string> Events;
};

// The coordinates of every pixel that differs from `background`.
std::set<std::pair<int, int>> Touched(const TGuiCustomPixelMap& map, TPixel32 background = {}) {
  std::set<std::pair<int, int>> touched;
  for (int y = 0; y < map.Height(); ++y)
    for (int x = 0; x < map.Width(); ++x)
      if (!(*map.PixelPointer(x, y) == background)) touched.insert({x, y});
  return touched;
}

// Stores index + 1 with full alpha, so no pixel equals the zero background and each reveals its
// origin: in a 3-wide map (1, 1) is index 4 and holds 0xFF000005.
void FillNumbered(TGuiCustomPixelMap& map) {
  for (int index = 0; index < map.Width() * map.Height(); ++index)
    map.DataPointer()[index] = TPixel32::FromARGB(0xFF000000u | static_cast<std::uint32_t>(index + 1));
}

// Turns the outcome into comparable text. Other exception types, such as std::bad_alloc, pass
// through, so the oversized request below uses EXPECT_THROW.
template <class TFunction>
std::string FailureOf(TFunction action) {
  try {
    action();
  } catch (const Exception& error) {
    return error.what();
  }
  return "no failure";
}

TEST(PixelMapSize, NegativeSizesAreRefusedWidthFirstAndLeaveTheMap) {
  TGuiPixelMapMemory map(3, 2);
  EXPECT_EQ(FailureOf([&] { map.SetSize(-1, -1); }), "Width may not be negative!");
  EXPECT_EQ(FailureOf([&] { map.SetSize(1, -1); }), "Height may not be negative!");
  EXPECT_EQ(FailureOf([&] { map.SetWidth(-5); }), "Width may not be negative!");
  EXPECT_EQ(FailureOf([&] { map.SetHeight(-5); }), "Height may not be negative!");
  EXPECT_EQ(map.Width(), 3);
  EXPECT_EQ(map.Height(), 2);
  // 65536 x 65536 is 2^32 pixels, a count that wraps to 0 in 32 bits, yet the request must end as
  // an allocation failure. The old block of 3 * 2 * 4 = 24 bytes stays in place.
  EXPECT_THROW(map.SetSize(65536, 65536), std::bad_alloc);
  EXPECT_EQ(map.DataSize(), 24);
}

TEST(PixelMapSize, SameSizeFiresNothingAndKeepsPixels) {
  TGuiPixelMapMemory map(4, 4);
  FillNumbered(map);
  TRecorder recorder(map);
  map.SetSize(4, 4);
  map.SetWidth(4);
  EXPECT_TRUE(recorder.Events.empty());
  EXPECT_EQ(map.DataPointer()[15].ARGB(), 0xFF000010u);
}

TEST(PixelMapSize, SameByteCountKeepsTheBlockOtherwiseItIsZeroed) {
  TGuiPixelMapMemory map(10, 20);
  FillNumbered(map);
  const TPixel32* block = map.DataPointer();
  TRecorder recorder(map);
  // Both shapes take 800 bytes, so the block is reused and its pixels are merely read with a new
  // row length. The callbacks still fire because the dimensions changed.
  map.SetSize(20, 10);
  EXPECT_EQ(map.DataPointer(), block);
  EXPECT_EQ(map.PixelPointer(0, 1)->ARGB(), 0xFF000015u);  // old pixel 20 in the new second row
  EXPECT_EQ(recorder.Events, (std::vector<std::string>{"resize 800", "change"}));
  EXPECT_EQ(map.BitmapInfo().Header.Width, 20);
  EXPECT_EQ(map.BitmapInfo().Header.Height, -10);

  recorder.Events.clear();
  // 20 * 11 * 4 = 880 bytes differs from 800, so a zeroed block replaces the old one. A resize
  // handler still sees the old size.
  map.SetHeight(11);
  // The callbacks fire before the block is reallocated.
  EXPECT_EQ(recorder.Events, (std::vector<std::string>{"resize 800", "change"}));
  EXPECT_EQ(map.DataSize(), 20 * 11 * 4);
  EXPECT_TRUE(Touched(map).empty());
  EXPECT_EQ(map.BitmapInfo().Header.Height, -11);
}

TEST(PixelMapSize, ResizeKeepsTheOverlapAndTurnMovesPixels) {
  TGuiPixelMapMemory map(3, 2);
  FillNumbered(map);
  TRecorder recorder(map);
  map.Resize(2, 3);
  // Resize copies by coordinates: (1, 1) was index 4 in the 3-wide map and keeps 5. Rereading the
  // old block at width 2 would give index 3 and the value 4.
  EXPECT_EQ(map.PixelPointer(1, 1)->ARGB(), 0xFF000005u);
  EXPECT_EQ(map.PixelPointer(0, 2)->ARGB(), 0u);
  EXPECT_EQ(map.BitmapInfo().Header.Height, -3);

  TGuiPixelMapMemory pair(2, 1);
  const TPixel32 first = Red, second = White;
  *pair.PixelPointer(0, 0) = first;
  *pair.PixelPointer(1, 0) = second;
  // Turn(true) takes (x, y) to (y, W - 1 - x), so the right pixel of the row ends on top.
  pair.Turn(true);
  ASSERT_EQ(pair.Width(), 1);
  ASSERT_EQ(pair.Height(), 2);
  EXPECT_EQ(*pair.PixelPointer(0, 0), second);
  EXPECT_EQ(*pair.PixelPointer(0, 1), first);
  pair.Turn(false);
  pair.Turn(false);
  EXPECT_EQ(*pair.PixelPointer(0, 0), first);
  EXPECT_EQ(*pair.PixelPointer(0, 1), second);
  EXPECT_EQ(pair.BitmapInfo().Header.Width, 1);

  TGuiPixelMapMemory tall(2, 3);
  FillNumbered(tall);
  tall.Turn(false);  // (x, y) -> (H - 1 - y, x)
  EXPECT_EQ(tall.PixelPointer(2, 1)->ARGB(), 0xFF000002u);
  // The recorder is attached to the first map, so this says that Resize, unlike SetSize, sends
  // neither callback.
  EXPECT_TRUE(recorder.Events.empty());
}

TEST(PixelMapPrimitives, LinesCoverTheirPixelsWithoutTheEnd) {
  struct TCase {
    const char* Name;
    void (*Draw)(TGuiCustomPixelMap&);
    std::set<std::pair<int, int>> Pixels;
  };
  // Line leaves out its end point, so (0, 0) to (3, 1) stops at (2, 1). Horizontal and vertical
  // lines sort their ends and leave out the larger: 5 to 2 gives 2, 3, 4. A Line along a row
  // follows that rule too, so from 4 to 1 it loses its starting point. FrameRect excludes right
  // and bottom.
  const TCase cases[] = {
      {"horizontal backwards", [](TGuiCustomPixelMap& map) { map.HorizontalLine(5, 2, 1, Red); }, {{2, 1}, {3, 1}, {4, 1}}},
      {"horizontal empty", [](TGuiCustomPixelMap& map) { map.HorizontalLine(3, 3, 1, Red); }, {}},
      {"vertical", [](TGuiCustomPixelMap& map) { map.VerticalLine(1, 4, 2, Red); }, {{1, 2}, {1, 3}}},
      {"line shallow", [](TGuiCustomPixelMap& map) { map.Line(0, 0, 3, 1, Red); }, {{0, 0}, {1, 0}, {2, 1}}},
      {"line diagonal up", [](TGuiCustomPixelMap& map) { map.Line(3, 3, 0, 0, Red); }, {{3, 3}, {2, 2}, {1, 1}}},
      {"line steep", [](TGuiCustomPixelMap& map) { map.Line(1, 0, 2, 4, Red); }, {{1, 0}, {1, 1}, {1, 2}, {2, 3}}},
      {"line as horizontal", [](TGuiCustomPixelMap& map) { map.Line(4, 2, 1, 2, Red); }, {{1, 2}, {2, 2}, {3, 2}}},
      {"frame", [](TGuiCustomPixelMap& map) { map.FrameRect({0, 0, 3, 3}, Red); },
       {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
  };
  for (const TCase& test : cases) {
    TGuiPixelMapMemory map(6, 6);
    test.Draw(map);
    EXPECT_EQ(Touched(map), test.Pixels) << test.Name;
  }
}

// A frame made of four full lines would cover its corners twice, and a translucent colour would
// come out stronger there. One blend over white is expected, with the centre untouched.
TEST(PixelMapPrimitives, FrameBlendsEveryBorderPixelOnce) {
  TGuiPixelMapMemory map(3, 3);
  map.Clear(White);
  map.FrameRect({0, 0, 3, 3}, HalfGreen);
  TPixel32 once = White;
  BlendPixelInPlace(HalfGreen, &once);
  EndPixelBlending();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(*map.PixelPointer(x, y), x == 1 && y == 1 ? White : once) << x << "," << y;
}

TEST(PixelMapPrimitives, FillRectStoresOpaqueColoursAndBlendsOthers) {
  TGuiPixelMapMemory map(4, 3);
  map.Clear(White);
  map.FillRect({1, 1, 3, 3}, Red);
  map.FillRect(0, 0, 2, 1, HalfGreen);
  TPixel32 blended = White;
  BlendPixelInPlace(HalfGreen, &blended);
  EndPixelBlending();
  EXPECT_EQ(*map.PixelPointer(1, 1), Red);
  EXPECT_EQ(*map.PixelPointer(2, 2), Red);
  EXPECT_EQ(*map.PixelPointer(0, 0), blended);
  EXPECT_EQ(*map.PixelPointer(1, 0), blended);
  EXPECT_EQ(Touched(map, White).size(), 6u);
}

TEST(PixelMapCompose, SourcesAreClippedToTheDestination) {
  TGuiPixelMapMemory source(3, 3);
  FillNumbered(source);
  struct TCase {
    int X, Y;
    std::set<std::pair<int, int>> Pixels;
  };
  const TCase cases[] = {
      {4, 0, {}},                                          // right of the map
      {0, -3, {}},                                         // entirely above
      {-2, -1, {{0, 0}, {0, 1}}},                          // cut on the left and top
      {3, 2, {{3, 2}}},                                    // cut on the right and bottom
  };
  // At (-2, -1) the first source pixel inside the map is (2, 1), which lands on (0, 0).
  // Subtracting the offset gives the source pixel, so the inner loop checks that clipping also
  // advanced the source.
  for (const TCase& test : cases) {
    TGuiPixelMapMemory map(4, 3);
    map.Draw(source, test.X, test.Y);
    EXPECT_EQ(Touched(map), test.Pixels) << test.X << "," << test.Y;
    for (const auto& [x, y] : test.Pixels) EXPECT_EQ(*map.PixelPointer(x, y), *source.PixelPointer(x - test.X, y - test.Y));
  }
}

TEST(PixelMapCompose, ConstantWeightIgnoresSourceAlpha) {
  TGuiPixelMapMemory source(2, 1), map(2, 1);
  source.Clear(TPixel32{200, 100, 50, 0});
  map.Clear(White);
  // A single number after the source is a weight, two are a position. With alpha 0 the source
  // would be invisible in an alpha blend; here the weight alone decides how much shows.
  map.Draw(source, 128);
  EXPECT_EQ(*map.PixelPointer(0, 0), CombinePixel(TPixel32{200, 100, 50, 0}, White, 128));
  map.Draw(source, 1000);  // out of range weights are held to the full weight
  EXPECT_EQ(*map.PixelPointer(1, 0), (TPixel32{200, 100, 50, 0}));
  EndPixelBlending();
}

TEST(PixelMapCompose, ByteMapMasksTheColour) {
  TGuiByteMapMemory mask(3, 1);
  mask.DataPointer()[0] = 0;
  mask.DataPointer()[1] = 255;
  mask.DataPointer()[2] = 128;
  TGuiPixelMapMemory map(3, 2);
  map.Clear(White);
  map.DrawByteMap(mask, Red, 0, 1);
  EXPECT_EQ(*map.PixelPointer(0, 1), White);
  // The expected alpha is the mask value times the colour's alpha over 256, rounded down: 255 *
  // 255 / 256 gives 254 and 128 * 255 / 256 gives 127.
  EXPECT_EQ(*map.PixelPointer(1, 1), MergePixel(TPixel32{0, 0, 255, 254}, White));
  EXPECT_EQ(*map.PixelPointer(2, 1), MergePixel(TPixel32{0, 0, 255, 127}, White));
  EXPECT_EQ(Touched(map, White).size(), 2u);
  map.Clear(White);
  map.DrawByteMap(mask, Red, TRect{0, 0, 2, 1});
  EXPECT_EQ(Touched(map, White), (std::set<std::pair<int, int>>{{1, 0}}));
  EndPixelBlending();
}

TEST(PixelMapStream, SavesATopDownBitmapAndReadsItBack) {
  TGuiPixelMapMemory map(2, 1);
  *map.PixelPointer(0, 0) = {1, 2, 3, 4};
  *map.PixelPointer(1, 0) = {5, 6, 7, 8};
  std::stringstream stream;
  map.SaveToStream(stream);
  const std::string bytes = stream.str();
  ASSERT_EQ(bytes.size(), 66u);
  // memcpy is needed because offsets such as 2 and 10 are not aligned. The value has the machine's
  // byte order, so a little-endian host is expected.
  const auto word = [&bytes](std::size_t offset) {
    std::int32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
  };
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(word(2), 66);
  // Four more bytes follow the 14-byte file header and the 40-byte info header: 14 + 40 + 4 = 58.
  // Two pixels then bring the total to 66.
  EXPECT_EQ(word(10), 58);
  EXPECT_EQ(word(14), 40);
  EXPECT_EQ(word(18), 2);
  EXPECT_EQ(word(22), -1);
  EXPECT_EQ(bytes.substr(58), std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));

  TGuiPixelMapMemory loaded;
  TRecorder recorder(loaded);
  loaded.LoadFromStream(stream);
  EXPECT_TRUE(loaded.Equals(map));
  EXPECT_EQ(recorder.Events.back(), "change");
}

TEST(PixelMapStream, RefusesWhatIsNotABitmap) {
  const std::vector<std::string> inputs = {
      std::string(13, 'B'),
      "XM" + std::string(60, '\0'),
  };
  for (const std::string& input : inputs) {
    std::istringstream stream(input);
    TGuiPixelMapMemory map;
    EXPECT_EQ(FailureOf([&] { map.LoadFromStream(stream); }), "Invalid bitmap header found!");
  }
  // A header that promises more rows than the stream holds allocates nothing.
  TGuiPixelMapMemory source(2, 2);
  std::stringstream stream;
  source.SaveToStream(stream);
  std::string truncated = stream.str();
  // One missing byte is enough for a refusal, which must come before the map takes its size from
  // the header.
  truncated.resize(truncated.size() - 1);
  std::istringstream input(truncated);
  TGuiPixelMapMemory map;
  EXPECT_EQ(FailureOf([&] { map.LoadFromStream(input); }), "Invalid bitmap header found!");
  EXPECT_EQ(map.DataSize(), 0);
}

TEST(PixelMapStream, DataPropertyRoundTripsAndAlwaysReportsTheChange) {
  TGuiPixelMapMemory map(3, 2);
  FillNumbered(map);
  std::stringstream stream;
  map.WriteData(stream);
  EXPECT_EQ(stream.str().size(), 8u + 24u);
  TGuiPixelMapMemory copy;
  TRecorder recorder(copy);
  copy.ReadData(stream);
  EXPECT_TRUE(copy.Equals(map));

  // Six bytes end inside the eight that precede the pixels, so reading throws. The change event
  // still arrives, exactly once.
  std::istringstream truncated(stream.str().substr(0, 6));
  recorder.Events.clear();
  EXPECT_THROW(copy.ReadData(truncated), Exception);
  EXPECT_EQ(recorder.Events, (std::vector<std::string>{"change"}));
}

TEST(PixelMapAssign, CopiesSizePixelsAndCallbacks) {
  TGuiPixelMapMemory source(3, 2);
  FillNumbered(source);
  TRecorder recorder(source);
  TGuiPixelMapMemory copy;
  copy.Assign(source);
  EXPECT_TRUE(copy.Equals(source));
  EXPECT_TRUE(copy.OnChange() == source.OnChange());
  EXPECT_EQ(copy.BitmapInfo().Header.Height, -2);
  copy.PixelPointer(2, 1)->R ^= 1;
  EXPECT_FALSE(copy.Equals(source));
  TGuiPixelMapMemory other(2, 3);
  EXPECT_FALSE(other.Equals(source));
}

TEST(PixelMapImport, CopiesBitmapsOfTwentyFourAndThirtyTwoBits) {
  const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 0, 0};  // one row of two pixels, padded
  TGuiPixelMapMemory map(3, 2);
  map.Draw(TGuiBitmap{2, 1, 24, 8, rgb}, 1, 1);
  EXPECT_EQ(*map.PixelPointer(1, 1), (TPixel32{1, 2, 3, 255}));
  EXPECT_EQ(*map.PixelPointer(2, 1), (TPixel32{4, 5, 6, 255}));
  const std::uint8_t bgra[] = {9, 8, 7, 6, 5, 4, 3, 2};
  map.Draw(TGuiBitmap{2, 1, 32, 8, bgra}, 2, 0);  // the part outside the map is cut
  EXPECT_EQ(*map.PixelPointer(2, 0), (TPixel32{9, 8, 7, 6}));
  EXPECT_EQ(FailureOf([&] { map.Draw(TGuiBitmap{1, 1, 16, 2, bgra}); }), "Error");
  TGuiPixelMapMemory assigned;
  TRecorder recorder(assigned);
  assigned.Assign(TGuiBitmap{2, 1, 32, 8, bgra});
  EXPECT_EQ(assigned.Width(), 2);
  EXPECT_EQ(*assigned.PixelPointer(1, 0), (TPixel32{5, 4, 3, 2}));
  EXPECT_EQ(recorder.Events.back(), "change");
}

// Keeps what PaintTo hands over. A block view carries a pointer to its pixels, so the first and
// last are copied during the call, not read through the view later.
struct TRecordingCanvas : TCanvas {
  void DrawPixels(const TPixelBlockView& block, std::int32_t x, std::int32_t y) override {
    Blocks.push_back(block);
    Positions.push_back({x, y});
    const auto* first = reinterpret_cast<const TPixel32*>(block.Bits);
    FirstPixels.push_back(*first);
    // Stride counts bytes and is divided down to pixels. For the clipped block below, 1 * 16 / 4 +
    // 3 - 1 = 6 pixels past index 5 is index 11, the map's last pixel.
    LastPixels.push_back(first[(block.Height - 1) * block.Stride / sizeof(TPixel32) + block.Width - 1]);
  }
  std::vector<TPixelBlockView> Blocks;
  std::vector<std::pair<int, int>> Positions;
  std::vector<TPixel32> FirstPixels, LastPixels;
};

TEST(MapPainting, HandsTheBlockOrItsClippedPartToTheCanvas) {
  TGuiPixelMapMemory map(4, 3);
  FillNumbered(map);
  TRecordingCanvas canvas;
  map.PaintTo(canvas);
  // Clipping leaves 4 - 1 = 3 columns and 3 - 1 = 2 rows. The stride stays 16 because the block
  // points into the rows of the whole map.
  map.PaintTo(canvas, TRect{1, 1, 100, 100}, 7, 8);
  map.PaintTo(canvas, TRect{5, 0, 9, 2}, 0, 0);  // entirely beyond the map: nothing
  ASSERT_EQ(canvas.Blocks.size(), 2u);
  EXPECT_EQ(canvas.Blocks[0].Width, 4);
  EXPECT_EQ(canvas.Blocks[0].Height, 3);
  EXPECT_EQ(canvas.Blocks[0].Stride, 16u);
  EXPECT_EQ(canvas.Positions[0], std::make_pair(0, 0));
  EXPECT_EQ(canvas.Blocks[1].Width, 3);
  EXPECT_EQ(canvas.Blocks[1].Height, 2);
  EXPECT_EQ(canvas.Blocks[1].Stride, 16u);
  EXPECT_EQ(canvas.Positions[1], std::make_pair(7, 8));
  EXPECT_EQ(canvas.FirstPixels[1], *map.PixelPointer(1, 1));
  EXPECT_EQ(canvas.LastPixels[1], *map.PixelPointer(3, 2));

  TGuiByteMapMemory mask(2, 2);
  mask.Clear(77);
  TRecordingCanvas greyCanvas;
  mask.PaintTo(greyCanvas, 1, 1);
  ASSERT_EQ(greyCanvas.Blocks.size(), 1u);
  EXPECT_EQ(greyCanvas.FirstPixels[0], (TPixel32{77, 77, 77, 255}));
}

TEST(ColorToPixel32, SplitsChannelsAndLooksUpSystemColours) {
  // TColor keeps red in its lowest byte, so 0x3F7FFF is red 255, green 127, blue 63.
  EXPECT_EQ(ColorToPixel32(0x003F7FFF), (TPixel32{63, 127, 255, 255}));
  EXPECT_EQ(ColorToPixel32(static_cast<TColor>(0x8000000F)), (TPixel32{0xF0, 0xF0, 0xF0, 255}));  // button face
  EXPECT_EQ(ColorToPixel32(static_cast<TColor>(0x800000FF)), (TPixel32{0, 0, 0, 255}));
}

TEST(ByteMap, PrimitivesStoreAndComposeCopiesClippedRows) {
  TGuiByteMapMemory map(4, 4);
  map.Clear(10);
  map.FrameRect({0, 0, 3, 3}, 200);
  map.Line(0, 3, 2, 2, 7);
  EXPECT_EQ(*map.PixelPointer(1, 1), 10);
  EXPECT_EQ(*map.PixelPointer(2, 2), 200);
  EXPECT_EQ(*map.PixelPointer(0, 3), 7);
  EXPECT_EQ(*map.PixelPointer(1, 3), 7);
  EXPECT_EQ(*map.PixelPointer(3, 3), 10);
  map.Multiply(128);
  EXPECT_EQ(*map.PixelPointer(2, 2), 100);
  EXPECT_EQ(*map.PixelPointer(1, 1), 5);

  TGuiByteMapMemory patch(2, 2);
  patch.Clear(99);
  // Of the patch at (3, -1) one pixel lies inside the map, at (3, 0). It arrives as 99, unaltered
  // by the fourth argument.
  map.Draw(patch, 3, -1, 17);
  EXPECT_EQ(*map.PixelPointer(3, 0), 99);
  EXPECT_EQ(*map.PixelPointer(3, 1), 5);
  EXPECT_EQ(map.BitmapInfo().Colors[128], 0x00808080u);
}

TEST(ByteMap, StreamsRoundTripThroughAnEightBitBitmap) {
  TGuiByteMapMemory map(3, 2);
  for (int index = 0; index < 6; ++index) map.DataPointer()[index] = static_cast<std::uint8_t>(index * 40);
  std::stringstream stream;
  map.SaveToStream(stream);
  // 256 palette entries of four bytes make the 1024, and rows of three bytes are padded to four.
  EXPECT_EQ(stream.str().size(), 14u + 40u + 1024u + 2u * 4u);
  TGuiByteMapMemory loaded;
  loaded.LoadFromStream(stream);
  EXPECT_TRUE(loaded.Equals(map));

  std::stringstream data;
  map.WriteData(data);
  TGuiByteMapMemory copy;
  copy.ReadData(data);
  EXPECT_TRUE(copy.Equals(map));
  map.Turn(true);
  EXPECT_EQ(*map.PixelPointer(0, 0), 80);
}

}  // namespace
