// SPDX-License-Identifier: GPL-3.0-or-later
// What the form tests paint with, shared by the cases of every window
// system and those of X11 alone.
#pragma once

#include "tests/support/FormFixture.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

// A block that tells every pixel apart, rows padded beyond their pixels.
class TTestBlock {
 public:
  static constexpr std::size_t RowPadding = 12;
  static constexpr std::uint8_t IgnoredAlpha = 0x40;

  TTestBlock(int Width, int Height)
      : FWidth(Width), FHeight(Height), FStride(static_cast<std::size_t>(Width) * 4 + RowPadding),
        FBytes(FStride * static_cast<std::size_t>(Height)) {
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        std::uint8_t* pixel = &FBytes[static_cast<std::size_t>(y) * FStride + static_cast<std::size_t>(x) * 4];
        pixel[0] = static_cast<std::uint8_t>(x);
        pixel[1] = static_cast<std::uint8_t>(y);
        pixel[2] = static_cast<std::uint8_t>(x * 3 + y * 5);
        pixel[3] = IgnoredAlpha;
      }
    }
  }
  TPixelBlockView View() const { return {FWidth, FHeight, FStride, FBytes.data()}; }
  std::uint8_t Blue(int X, int Y) const { return Byte(X, Y, 0); }
  std::uint8_t Green(int X, int Y) const { return Byte(X, Y, 1); }
  std::uint8_t Red(int X, int Y) const { return Byte(X, Y, 2); }

 private:
  std::uint8_t Byte(int X, int Y, int Channel) const {
    return FBytes[static_cast<std::size_t>(Y) * FStride + static_cast<std::size_t>(X) * 4 + Channel];
  }
  int FWidth, FHeight;
  std::size_t FStride;
  std::vector<std::uint8_t> FBytes;
};


// Paints a block when asked to, like an editor with its picture.
class TBlockPainter : public TObject {
 public:
  TBlockPainter(TForm& Form, const TTestBlock& Block, int X, int Y) : FForm(Form), FBlock(Block), FX(X), FY(Y) {
    Form.OnPaint = {this, &TBlockPainter::Paint};
  }
  void Paint(TObject*) { FForm.Canvas().DrawPixels(FBlock.View(), FX, FY); }

 private:
  TForm& FForm;
  const TTestBlock& FBlock;
  int FX, FY;
};

// Blocks placed inside, across the right and bottom edges, and across the left and top edges.
struct TPlacement {
  const char* Name;
  int X, Y;
};

inline void PrintTo(const TPlacement& Placement, std::ostream* Stream) {
  *Stream << Placement.Name << " (" << Placement.X << ", " << Placement.Y << ")";
}

inline auto BlockPlacements() {
  return ::testing::Values(TPlacement{"Inside", 20, 30}, TPlacement{"PastRightAndBottom", 250, 200},
                           TPlacement{"PastLeftAndTop", -40, -25});
}

// A block painted at a placement on a screen of a depth.
class TFormPaintTest : public TFormFixture, public ::testing::WithParamInterface<std::tuple<int, TPlacement>> {
 protected:
  int Depth() const override { return std::get<0>(GetParam()); }
};

inline std::string PaintCaseName(const ::testing::TestParamInfo<TFormPaintTest::ParamType>& Info) {
  return "Depth" + std::to_string(std::get<0>(Info.param)) + std::get<1>(Info.param).Name;
}
