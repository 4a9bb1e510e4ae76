// SPDX-License-Identifier: GPL-3.0-or-later
// What the editor relies on in the two committed images: their format, the
// dial centred where the needle turns, transparency where the other layer
// must show, and lettering only in the link rectangles.
#include "gui/Qor_GuiPixelMap.h"
#include "gui/Qor_GuiPng.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>

namespace {

constexpr int ImageWidth = 302;
constexpr int ImageHeight = 256;
// Pixels are addressed by whole coordinates, so a centre at .5 lies between columns 146 and 147
// and between rows 121 and 122. No pixel sits on the centre itself, and mirrored pixels come in
// pairs.
constexpr double CentreX = 146.5;
constexpr double CentreY = 121.5;
constexpr std::uint8_t Opaque = 255;

struct TLinkArea {
  int Left, Top, Right, Bottom;  // right and bottom excluded
  bool Contains(int X, int Y) const { return X >= Left && X < Right && Y >= Top && Y < Bottom; }
};
// This rectangle lies well inside the dial window: its farthest corner is about 50 pixels from the
// centre. The window's transparency test therefore has to exempt it, while MakerArea, at least 110
// pixels away, needs no exemption.
constexpr TLinkArea ProductArea{113, 136, 186, 155};
constexpr TLinkArea MakerArea{126, 232, 172, 242};

double DistanceFromCentre(int X, int Y) { return std::hypot(X - CentreX, Y - CentreY); }

// The mean is truncated and ignores alpha. A transparent pixel can still count as bright through
// the colour stored in it, so callers that care must test A themselves.
int Brightness(const TPixel32& Pixel) { return (Pixel.R + Pixel.G + Pixel.B) / 3; }

class TArtworkTest : public ::testing::Test {
 protected:
  // Reads resources/NAME.png into FImage (the file) and FMap (its pixels).
  void Load(const std::string& Name) {
    // Binary mode keeps the PNG bytes free of line-end translation on platforms that do it.
    std::ifstream stream(std::string(QOR_RESOURCES_DIR) + "/" + Name + ".png", std::ios::binary);
    ASSERT_TRUE(stream) << Name;
    FImage.LoadFromStream(stream);
    // The pixels come from the image just read, so this has to follow LoadFromStream. A second
    // Load in one test replaces both members.
    FImage.AssignTo(FMap);
  }
  // Hands out a reference into FMap, not a copy, so it describes whichever image was loaded last.
  // The coordinates are passed on as given; the loops below stay within 302 by 256.
  const TPixel32& At(int X, int Y) const { return *FMap.PixelPointer(X, Y); }

  TPortableNetworkGraphicPixel32 FImage;
  TGuiPixelMapMemory FMap;
};

TEST_F(TArtworkTest, BothImagesAreEightBitRgbaWithTheirSoftware) {
  for (const char* name : {"Background", "Foreground"}) {
    SCOPED_TRACE(name);
    Load(name);
    // The size is pinned here because the other tests loop over these constants and not over the
    // map's own dimensions.
    EXPECT_EQ(FImage.Width(), ImageWidth);
    EXPECT_EQ(FImage.Height(), ImageHeight);
    EXPECT_EQ(FImage.BitDepth(), 8);
    EXPECT_EQ(FImage.ColorType(), TPngColorType::TrueColorAlpha);
    EXPECT_EQ(FImage.InterlaceMethod(), imNone);
    bool software = false;
    const TPngChunkList& chunks = FImage.AdditionalChunkList();
    for (std::size_t index = 0; index < chunks.Count(); ++index) {
      // The list can hold chunks of other types; the pointer cast gives null for those and they
      // are skipped.
      if (const auto* text = dynamic_cast<const TChunkPngTextChunk*>(&chunks.Item(index))) {
        // Once a match is found it sticks, whatever chunks follow. A Software chunk with empty
        // text does not count.
        software = software || (text->Keyword() == "Software" && !text->Text().empty());
      }
    }
    EXPECT_TRUE(software) << "a Software text chunk";
  }
}

TEST_F(TArtworkTest, DialIsAnOpaqueDiscOnTransparency) {
  Load("Background");
  // The ring between radius 99 and 103 is left unjudged, as the disc's edge may hold partly
  // transparent pixels there.
  constexpr double SurelyInside = 99;
  constexpr double SurelyOutside = 103;
  // Counting gives one failure for the whole picture instead of up to 77312, one for each pixel.
  int wrong = 0;
  for (int y = 0; y < ImageHeight; ++y) {
    for (int x = 0; x < ImageWidth; ++x) {
      const double distance = DistanceFromCentre(x, y);
      if ((distance < SurelyInside && At(x, y).A != Opaque) || (distance > SurelyOutside && At(x, y).A != 0)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Each main mark is bright and mirror-symmetric about the line through the
// centre along it, which pins the centre to (146.5, 121.5).
TEST_F(TArtworkTest, MainMarksAreCentredOnTheNeedlesPivot) {
  Load("Background");
  constexpr int MarkInner = 89, MarkOuter = 96;
  constexpr int Across = 6;
  constexpr int Bright = 200;
  const int leftOfCentre = static_cast<int>(std::floor(CentreX));  // 146; 147 mirrors it
  const int aboveCentre = static_cast<int>(std::floor(CentreY));   // 121; 122 mirrors it
  // The pass with -1 checks the top and left marks, the pass with 1 the bottom and right ones.
  for (const int sign : {-1, 1}) {
    int brightest = 0;
    for (int reach = MarkInner; reach <= MarkOuter; ++reach) {
      // The + 1 makes both sides equally distant from the half-pixel centre. For reach 89 the rows
      // are 33 and 210, each 88.5 away from 121.5.
      const int row = sign < 0 ? aboveCentre - reach + 1 : aboveCentre + reach;        // top and bottom marks
      const int column = sign < 0 ? leftOfCentre - reach + 1 : leftOfCentre + reach;  // left and right marks
      for (int offset = 0; offset < Across; ++offset) {
        // Offset 0 compares columns 146 and 147, offset 5 compares 141 and 152.
        EXPECT_EQ(At(leftOfCentre - offset, row), At(leftOfCentre + 1 + offset, row)) << "row " << row;
        EXPECT_EQ(At(column, aboveCentre - offset), At(column, aboveCentre + 1 + offset)) << "column " << column;
      }
      brightest = std::max({brightest, Brightness(At(leftOfCentre, row)), Brightness(At(column, aboveCentre))});
    }
    // Symmetry alone would also hold on a blank dial, so something bright must be found. The
    // maximum covers both marks of the pass, so one of them reaching 200 is enough.
    EXPECT_GE(brightest, Bright);
  }
}

// The needle (radius 69 to 87, orange) must stay visible on every mark: no
// mark is orange, and between its tip and the main marks lies dark dial.
TEST_F(TArtworkTest, MarksStayDistinctFromTheNeedle) {
  Load("Background");
  constexpr double NeedleTip = 87.5, MarksBegin = 89.5;
  constexpr double MainMarkEvery = 90, AngleTolerance = 1.5;
  constexpr int Dark = 90, Warm = 60;
  int orange = 0, brightAtTheTip = 0;
  for (int y = 0; y < ImageHeight; ++y) {
    for (int x = 0; x < ImageWidth; ++x) {
      const TPixel32& pixel = At(x, y);
      // Orange means red well above blue and clearly above green: (255, 128, 0) has differences of
      // 255 and 127 against limits of 60 and 30. Grey and white have none. Fully transparent
      // pixels are left out, as their stored colour is not seen.
      if (pixel.A > 0 && pixel.R - pixel.B > Warm && pixel.R - pixel.G > Warm / 2) ++orange;
      const double distance = DistanceFromCentre(x, y);
      // With x first and y turned upwards, the angle is 0 at the top and grows clockwise, so a
      // pixel to the right of the centre has 90 degrees.
      const double degrees = std::atan2(x - CentreX, CentreY - y) * 180.0 / std::numbers::pi;
      // The remainder is the signed distance to the nearest multiple of 90: 89 degrees gives -1,
      // so 1 off the mark. This covers all four main marks without treating negative angles apart.
      const double offMark = std::abs(std::remainder(degrees, MainMarkEvery));
      // At this radius 1.5 degrees is a little over two pixels to either side of the mark's axis.
      if (distance > NeedleTip && distance < MarksBegin && offMark < AngleTolerance && Brightness(pixel) > Dark)
        ++brightAtTheTip;
    }
  }
  EXPECT_EQ(orange, 0);
  EXPECT_EQ(brightAtTheTip, 0);
}

TEST_F(TArtworkTest, FrameIsOpaqueAroundAWindowOverTheDial) {
  Load("Foreground");
  constexpr double WindowInside = 98;
  // Between radius 98 and 112 nothing is checked, which leaves room for the frame's inner edge.
  constexpr double FrameOutside = 112;
  constexpr std::uint8_t MostlyTransparent = 150;
  int wrong = 0;
  for (int y = 0; y < ImageHeight; ++y) {
    for (int x = 0; x < ImageWidth; ++x) {
      const double distance = DistanceFromCentre(x, y);
      if (distance > FrameOutside && At(x, y).A != Opaque) ++wrong;
      // The window need not be fully clear: alpha up to 150 still lets the dial show through. The
      // product lettering is exempt because its ink may cover the dial.
      if (distance < WindowInside && !ProductArea.Contains(x, y) && At(x, y).A > MostlyTransparent) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_LT(At(static_cast<int>(CentreX), static_cast<int>(CentreY)).A, MostlyTransparent);
}

// Lettering: bright ink inside each link rectangle, none right around it.
TEST_F(TArtworkTest, LetteringLiesInTheLinkRectangles) {
  Load("Foreground");
  constexpr int Surround = 4;
  constexpr int Ink = 110;
  constexpr int Panel = 90;
  for (const TLinkArea& area : {ProductArea, MakerArea}) {
    int inkInside = 0, inkAround = 0;
    // The walk is widened by four pixels on each side, so for ProductArea it covers x 109 to 189
    // and y 132 to 158.
    for (int y = area.Top - Surround; y < area.Bottom + Surround; ++y) {
      for (int x = area.Left - Surround; x < area.Right + Surround; ++x) {
        const TPixel32& pixel = At(x, y);
        // Panel is the limit for alpha and Ink the one for brightness. Both must be exceeded, so a
        // bright but nearly transparent pixel is not ink.
        const bool ink = pixel.A > Panel && Brightness(pixel) > Ink;
        if (area.Contains(x, y)) {
          inkInside += ink;
        } else {
          inkAround += ink;
        }
      }
    }
    EXPECT_GT(inkInside, 20) << "area at " << area.Left << ", " << area.Top;
    // A single ink pixel in the surrounding ring fails, which catches lettering that has moved or
    // grown beyond its rectangle.
    EXPECT_EQ(inkAround, 0) << "area at " << area.Left << ", " << area.Top;
  }
}

}  // namespace
