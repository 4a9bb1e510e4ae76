// SPDX-License-Identifier: GPL-3.0-or-later
// The window system's side of a form, one implementation per window system.
#pragma once

#include "platform/Qor_Canvas.h"
#include "platform/Qor_Point.h"

#include <cstdint>
#include <memory>
#include <string>

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Keys and buttons held during a mouse event, as bit flags.
using TShiftState = std::uint8_t;
enum TShiftFlag : TShiftState {
  ssShift = 1 << 0,
  ssAlt = 1 << 1,
  ssCtrl = 1 << 2,
  ssLeft = 1 << 3,
  ssRight = 1 << 4,
  ssMiddle = 1 << 5,
};
constexpr TShiftState operator|(TShiftFlag Left, TShiftFlag Right) {
  return static_cast<TShiftState>(static_cast<TShiftState>(Left) | static_cast<TShiftState>(Right));
}

// What the window system reports to its form.
class TFormWindowEvents {
 public:
  // The picture must be shown again; the form paints at its next ProcessEvents.
  virtual void WindowExposed() = 0;
  // The window system waits for the picture (Windows' paint message): the
  // form paints before this returns.
  virtual void WindowPaintNow() = 0;
  virtual void WindowMouseDown(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) = 0;
  virtual void WindowMouseUp(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) = 0;
  virtual void WindowMouseMove(TShiftState Shift, std::int32_t X, std::int32_t Y) = 0;

 protected:
  ~TFormWindowEvents() = default;
};

// Where and how the window is placed in its parent. Width and Height are the
// client area; the border lies outside it.
struct TFormGeometry {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t BorderWidth = 0;
};

// The window system's side of a form: one native child window (on X11 with
// its own connection to the server). Every operation is complete when it
// returns. Errors of the window system never escape as crashes; a connection
// that is lost turns every operation into nothing. Events reach the form
// through Events, which outlives the window, and only on the window's thread.
class TFormWindow {
 public:
  // Raises EFormError when the connection cannot be made or Parent is not a window.
  static std::unique_ptr<TFormWindow> Create(std::uintptr_t Parent, const TFormGeometry& Geometry,
                                             const std::string& Caption, TFormWindowEvents& Events);
  virtual ~TFormWindow() = default;

  virtual std::uintptr_t Handle() const noexcept = 0;
  virtual void SetGeometry(const TFormGeometry& Geometry) noexcept = 0;
  virtual void SetVisible(bool Visible) noexcept = 0;
  virtual void SetCaption(const std::string& Caption) noexcept = 0;
  virtual void DrawPixels(const TPixelBlockView& Block, std::int32_t X, std::int32_t Y) noexcept = 0;
  // Hands every event queued for this window to the form, then returns.
  // Where the host's own message loop delivers them (Windows), nothing waits here.
  virtual void HandleEvents() = 0;
  virtual TPoint CursorPos() const noexcept = 0;
  virtual TPoint ScreenToClient(TPoint Point) const noexcept = 0;
};
