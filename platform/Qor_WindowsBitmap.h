// SPDX-License-Identifier: GPL-3.0-or-later
// The device-independent bitmap our pixel blocks are to Windows. Private to
// the Windows units of platform/ (and the Win32 test rig).
#pragma once

#include <windows.h>

// Width × Height 32-bit pixels, rows from the top, bytes blue, green, red and
// one that the device ignores.
inline BITMAPINFO TopDownBitmapHeader(LONG Width, LONG Height) {
  constexpr WORD BitsPerPixel = 32;
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof header.bmiHeader;
  header.bmiHeader.biWidth = Width;
  header.bmiHeader.biHeight = -Height;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = BitsPerPixel;
  header.bmiHeader.biCompression = BI_RGB;
  return header;
}
