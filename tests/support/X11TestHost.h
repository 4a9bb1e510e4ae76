// SPDX-License-Identifier: GPL-3.0-or-later
// The test's side of the X server: it plays the host, whose top-level window
// the form lives in, and the user, whose pointer and keys come through XTest.
#pragma once

// No X header here: its macros (None, Expose, ...) clash with GoogleTest.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One colour channel of a window image, as the server stores it.
struct TImageChannel {
  unsigned long Mask = 0;
  int Shift = 0;
  int Bits = 0;
  // The stored value scaled back to 0..255.
  unsigned Level(unsigned long Pixel) const;
  // How far Level may lie from the 8-bit value that was painted.
  unsigned Tolerance() const;
};

// A window's pixels read back with XGetImage.
struct TWindowImage {
  int Width = 0;
  int Height = 0;
  std::vector<unsigned long> Pixels;
  TImageChannel Red, Green, Blue;
  unsigned long At(int X, int Y) const { return Pixels[static_cast<std::size_t>(Y) * Width + X]; }
};

// An X window id.
using TWindowId = std::uintptr_t;

enum class TModifierKey { Shift, Control, Alt };

struct TWindowGeometry {
  int Left = 0;
  int Top = 0;
  unsigned Width = 0;
  unsigned Height = 0;
  unsigned BorderWidth = 0;
};

class TX11TestHost {
 public:
  // Connects and maps a top-level window at (Left, Top) of the screen; check Connected().
  TX11TestHost(const std::string& DisplayName, int Left, int Top, unsigned Width, unsigned Height);
  ~TX11TestHost();
  TX11TestHost(const TX11TestHost&) = delete;
  TX11TestHost& operator=(const TX11TestHost&) = delete;

  bool Connected() const { return FConnection != nullptr; }
  TWindowId ParentHandle() const { return FWindow; }

  // Waits until the server has handled everything sent so far.
  void Sync();

  // The user, in screen coordinates.
  void MovePointer(int ScreenX, int ScreenY);
  void PressButton(unsigned Button, bool Down);
  void PressKey(TModifierKey Key, bool Down);

  std::vector<TWindowId> ChildrenOfHostWindow();
  TWindowGeometry GeometryOf(TWindowId Target);
  bool IsOnScreen(TWindowId Target);
  TWindowImage ReadImage(TWindowId Target, int Width, int Height);
  // Makes the server send Expose for the whole window.
  void RequestExpose(TWindowId Target);
  void DestroyHostWindow();
  // An id that names no window: one of ours, already destroyed.
  TWindowId DestroyedWindowId();

 private:
  struct _XDisplay* FConnection = nullptr;
  TWindowId FWindow = 0;
};

// Stand-ins for the host's own X error handlers, installed for their
// lifetime: our form must restore them after each of its calls and must
// never let its own errors reach them.
class THostErrorHandlers {
 public:
  THostErrorHandlers();
  ~THostErrorHandlers();
  THostErrorHandlers(const THostErrorHandlers&) = delete;
  THostErrorHandlers& operator=(const THostErrorHandlers&) = delete;
  bool StillInstalled() const;
  int Calls() const;

 private:
  struct TOriginals;
  std::unique_ptr<TOriginals> FOriginals;
};
