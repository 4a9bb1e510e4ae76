// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Qor_X11PixelTransfer.h"

#include <bit>
#include <cstdlib>

namespace {

// Sends pixel blocks to an X drawable by one of two routes, chosen once in the constructor from
// the visual and the server's pixmap formats. If both match the block's layout, Put wraps the
// caller's memory in a temporary XImage. Otherwise it computes every pixel into FConverted, an
// image that is reused until the size changes. Unusable blocks and failed image allocations are
// skipped without an error.
constexpr int BlockDepth = 24;
constexpr int BlockBitsPerPixel = 32;
constexpr int BlockBytesPerPixel = 4;
constexpr int ScanlinePad = 32;
constexpr unsigned long BlockRedMask = 0xFF0000;
constexpr unsigned long BlockGreenMask = 0x00FF00;
constexpr unsigned long BlockBlueMask = 0x0000FF;
constexpr unsigned ChannelMaximum = 255;

enum TBlockByte { BlueByte, GreenByte, RedByte };

// Depth counts the significant bits and bits_per_pixel the storage, so depth 24 may take 24 or 32
// bits. The result is 0 when the server does not list the depth.
int BitsPerPixelOf(Display* Connection, int Depth) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(Connection, &count);
  int bitsPerPixel = 0;
  for (int index = 0; index < count; ++index) {
    if (formats[index].depth == Depth) bitsPerPixel = formats[index].bits_per_pixel;
  }
  if (formats) XFree(formats);
  return bitsPerPixel;
}

bool BlockIsUsable(const TPixelBlockView& Block) {
  // Stride is in bytes: a width of 10 needs at least 40, and anything more is row padding.
  return Block.Bits && Block.Width > 0 && Block.Height > 0 &&
         Block.Stride >= static_cast<std::size_t>(Block.Width) * BlockBytesPerPixel;
}

}  // namespace

unsigned long TX11PixelTransfer::TChannel::Place(unsigned Value) const {
  const unsigned long maximum = (1ul << Bits) - 1;
  // Scales 0 to 255 onto the channel's range, rounding to nearest, and shifts last. With Bits 5
  // and Shift 11, a Value of 128 gives (3968 + 127) / 255 = 16, placed as 0x8000.
  return (Value * maximum + ChannelMaximum / 2) / ChannelMaximum << Shift;
}

bool TX11PixelTransfer::TakesBlocksAsTheyAre(Display* Connection, const XVisualInfo& Visual) {
  return Visual.c_class == TrueColor && Visual.depth == BlockDepth && Visual.red_mask == BlockRedMask &&
         Visual.green_mask == BlockGreenMask && Visual.blue_mask == BlockBlueMask &&
         BitsPerPixelOf(Connection, BlockDepth) == BlockBitsPerPixel;
}

TX11PixelTransfer::TX11PixelTransfer(Display* Connection, const XVisualInfo& Visual)
    : FConnection(Connection), FVisual(Visual), FDirect(TakesBlocksAsTheyAre(Connection, Visual)) {
  const auto channelOf = [](unsigned long mask) {
    // Assumes the mask's set bits are contiguous: 0xF800 has 11 zeros below 5 ones, so Shift is 11
    // and Bits is 5.
    return TChannel{std::countr_zero(mask), std::popcount(mask)};
  };
  FRed = channelOf(Visual.red_mask);
  FGreen = channelOf(Visual.green_mask);
  FBlue = channelOf(Visual.blue_mask);
}

TX11PixelTransfer::~TX11PixelTransfer() {
  if (FConverted) XDestroyImage(FConverted);
}

void TX11PixelTransfer::Put(Drawable Target, GC Context, const TPixelBlockView& Block, int X, int Y) {
  if (!BlockIsUsable(Block)) return;
  if (FDirect) {
    PutDirect(Target, Context, Block, X, Y);
  } else {
    PutConverted(Target, Context, Block, X, Y);
  }
}

void TX11PixelTransfer::PutDirect(Drawable Target, GC Context, const TPixelBlockView& Block, int X, int Y) {
  // The image only describes the block; Xlib reads it and never writes.
  char* bits = const_cast<char*>(reinterpret_cast<const char*>(Block.Bits));
  XImage* image = XCreateImage(FConnection, FVisual.visual, BlockDepth, ZPixmap, 0, bits,
                               static_cast<unsigned>(Block.Width), static_cast<unsigned>(Block.Height),
                               ScanlinePad, static_cast<int>(Block.Stride));
  if (!image) return;
  // Blue first in memory is the least significant byte of the pixel word.
  image->byte_order = LSBFirst;
  XPutImage(FConnection, Target, Context, image, 0, 0, X, Y, static_cast<unsigned>(Block.Width),
            static_cast<unsigned>(Block.Height));
  // The pixels belong to the caller; XDestroyImage would free them if the image still pointed
  // there.
  image->data = nullptr;
  XDestroyImage(image);
}

XImage* TX11PixelTransfer::ConversionImage(int Width, int Height) {
  if (FConverted && FConverted->width == Width && FConverted->height == Height) return FConverted;
  if (FConverted) XDestroyImage(FConverted);
  // Created without pixels and with a stride of 0, so that Xlib works out bytes_per_line, which
  // sizes the allocation below.
  FConverted = XCreateImage(FConnection, FVisual.visual, static_cast<unsigned>(FVisual.depth), ZPixmap, 0,
                            nullptr, static_cast<unsigned>(Width), static_cast<unsigned>(Height), ScanlinePad, 0);
  if (!FConverted) return nullptr;
  // XDestroyImage releases the pixels with free().
  FConverted->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(FConverted->bytes_per_line) *
                                                    static_cast<std::size_t>(Height)));
  if (!FConverted->data) {
    // An image without pixels must not stay cached, or the next call of the same size would return
    // it.
    XDestroyImage(FConverted);
    FConverted = nullptr;
  }
  return FConverted;
}

void TX11PixelTransfer::PutConverted(Drawable Target, GC Context, const TPixelBlockView& Block, int X, int Y) {
  XImage* image = ConversionImage(Block.Width, Block.Height);
  if (!image) return;
  for (int row = 0; row < Block.Height; ++row) {
    const std::uint8_t* pixel = Block.Bits + static_cast<std::size_t>(row) * Block.Stride;
    for (int column = 0; column < Block.Width; ++column, pixel += BlockBytesPerPixel) {
      XPutPixel(image, column, row,
                FRed.Place(pixel[RedByte]) | FGreen.Place(pixel[GreenByte]) | FBlue.Place(pixel[BlueByte]));
    }
  }
  XPutImage(FConnection, Target, Context, image, 0, 0, X, Y, static_cast<unsigned>(Block.Width),
            static_cast<unsigned>(Block.Height));
}
