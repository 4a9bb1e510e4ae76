// SPDX-License-Identifier: GPL-3.0-or-later
// Puts blocks of 32-bit BGRA pixels into windows of one visual.
//
// On the usual 24-bit TrueColor visual the block already is the server's
// pixel format (on a little-endian client) and goes out as it is, in one
// XPutImage. Any other TrueColor visual gets a converted copy.
#pragma once

#include "platform/Qor_Canvas.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

class TX11PixelTransfer {
 public:
  TX11PixelTransfer(Display* Connection, const XVisualInfo& Visual);
  ~TX11PixelTransfer();
  TX11PixelTransfer(const TX11PixelTransfer&) = delete;
  TX11PixelTransfer& operator=(const TX11PixelTransfer&) = delete;

  // True when blocks go out without conversion.
  static bool TakesBlocksAsTheyAre(Display* Connection, const XVisualInfo& Visual);

  void Put(Drawable Target, GC Context, const TPixelBlockView& Block, int X, int Y);

 private:
  // Where one 8-bit colour channel lands in a pixel value.
  struct TChannel {
    int Shift = 0;
    int Bits = 0;
    unsigned long Place(unsigned Value) const;
  };

  void PutDirect(Drawable Target, GC Context, const TPixelBlockView& Block, int X, int Y);
  void PutConverted(Drawable Target, GC Context, const TPixelBlockView& Block, int X, int Y);
  XImage* ConversionImage(int Width, int Height);

  Display* FConnection;
  XVisualInfo FVisual;
  bool FDirect;
  TChannel FRed, FGreen, FBlue;
  XImage* FConverted = nullptr;  // kept between paints of the same size
};
