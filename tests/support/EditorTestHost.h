// SPDX-License-Identifier: GPL-3.0-or-later
// What the editor tests ask of a desktop, whichever window system it runs:
// a top-level window that plays the host, the user's pointer and keys, and
// what the window system shows. One rig per window system: X11 on a virtual
// server of the test's own (X11TestHost), Win32 under Wine (Win32TestHost).
#pragma once

// No window-system header here: their macros clash with GoogleTest.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One colour channel of a window image, as the window system stores it.
struct TImageChannel {
  unsigned long Mask = 0;
  int Shift = 0;
  int Bits = 0;
  // The stored value scaled back to 0..255.
  unsigned Level(unsigned long Pixel) const;
  // How far Level may lie from the 8-bit value that was painted.
  unsigned Tolerance() const;
};

// A window's pixels as the window system shows them.
struct TWindowImage {
  int Width = 0;
  int Height = 0;
  std::vector<unsigned long> Pixels;
  TImageChannel Red, Green, Blue;
  unsigned long At(int X, int Y) const { return Pixels[static_cast<std::size_t>(Y) * Width + X]; }
};

// A native window: an X window id or an HWND.
using TWindowId = std::uintptr_t;

enum class TModifierKey { Shift, Control, Alt };

// Mouse buttons, numbered the way X11 numbers them: 4 and 5 turn the wheel.
enum TTestButton : unsigned { LeftButton = 1, MiddleButton = 2, RightButton = 3, WheelUp = 4, WheelDown = 5 };

// A child's place in its parent; Width and Height are its client area.
struct TWindowGeometry {
  int Left = 0;
  int Top = 0;
  unsigned Width = 0;
  unsigned Height = 0;
  unsigned BorderWidth = 0;
};

// What the process holds of the window system, by name (descriptors,
// window objects, ...): equal snapshots before and after mean nothing leaked.
using TResourceCounts = std::map<std::string, long>;

class TEditorTestHost {
 public:
  virtual ~TEditorTestHost() = default;

  virtual TWindowId ParentHandle() const = 0;
  // Lets everything sent so far arrive: waits for the X server, or handles
  // the thread's queued messages as a Windows host's message loop does.
  virtual void Sync() = 0;

  // The user, in screen coordinates.
  virtual void MovePointer(int ScreenX, int ScreenY) = 0;
  virtual void PressButton(unsigned Button, bool Down) = 0;
  virtual void PressKey(TModifierKey Key, bool Down) = 0;

  virtual std::vector<TWindowId> ChildrenOfHostWindow() = 0;
  virtual TWindowGeometry GeometryOf(TWindowId Target) = 0;
  virtual bool IsOnScreen(TWindowId Target) = 0;
  virtual TWindowImage ReadImage(TWindowId Target, int Width, int Height) = 0;
  // Makes the window system ask the window for its whole picture again.
  virtual void RequestExpose(TWindowId Target) = 0;
  virtual void DestroyHostWindow() = 0;
  // An id that names no window: one of ours, already destroyed.
  virtual TWindowId DestroyedWindowId() = 0;

  virtual TResourceCounts ProcessResources() = 0;
  // Whether the host's own state in the window system is as the host left it.
  virtual ::testing::AssertionResult HostUndisturbed() = 0;
};

// The rig of this build: a host window at (Left, Top) of a desktop of the
// test program's own, with the pointer at the screen's origin. The screen
// has Depth bits per pixel where the rig can choose (X11); Windows has the
// desktop it has. Null, with the reason in Problem, when no desktop can be
// had; the test then skips.
constexpr int UsualScreenDepth = 24;
std::unique_ptr<TEditorTestHost> MakeEditorTestHost(int Left, int Top, unsigned Width, unsigned Height,
                                                    std::string& Problem, int Depth = UsualScreenDepth);
