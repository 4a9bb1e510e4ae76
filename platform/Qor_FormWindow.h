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
  virtual void WindowExposed() = 0;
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

// The window system's side of a form: one native child window with its own
// connection to the window system. Every operation is complete when it
// returns. Errors of the window system never escape as crashes; a connection
// that is lost turns every operation into nothing.
class TFormWindow {
 public:
  // Raises EFormError when the connection cannot be made or Parent is not a window.
  static std::unique_ptr<TFormWindow> Create(std::uintptr_t Parent, const TFormGeometry& Geometry,
                                             const std::string& Caption);
  virtual ~TFormWindow() = default;

  virtual std::uintptr_t Handle() const noexcept = 0;
  virtual void SetGeometry(const TFormGeometry& Geometry) noexcept = 0;
  virtual void SetVisible(bool Visible) noexcept = 0;
  virtual void SetCaption(const std::string& Caption) noexcept = 0;
  virtual void DrawPixels(const TPixelBlockView& Block, std::int32_t X, std::int32_t Y) noexcept = 0;
  // Hands every queued event of this window to Events, then returns.
  virtual void HandleEvents(TFormWindowEvents& Events) = 0;
  virtual TPoint CursorPos() const noexcept = 0;
  virtual TPoint ScreenToClient(TPoint Point) const noexcept = 0;
};
