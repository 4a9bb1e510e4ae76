// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Qor_Form.h"

namespace {

// A bordered form shows a one-pixel frame around its client area.
constexpr std::int32_t SingleBorderWidth = 1;

std::int32_t BorderWidthOf(TFormBorderStyle Style) {
  return Style == TFormBorderStyle::bsNone ? 0 : SingleBorderWidth;
}

}  // namespace

TForm::TForm(TObject* Owner) : FOwner(Owner) { FGeometry.BorderWidth = BorderWidthOf(FBorderStyle); }

// The window goes first, so no callback can arrive while the rest is torn down.
TForm::~TForm() { FWindow.reset(); }

template <typename TEvent, typename... TArguments>
void TForm::RunEvent(const TEvent& Event, TArguments... Arguments) noexcept {
  if (!Event) return;
  try {
    Event(this, Arguments...);
  } catch (...) {
    // The platform's application handler: a failing callback ends, the form stays.
  }
}

void TForm::AfterConstruction() noexcept { RunEvent(OnCreate); }

void TForm::BeforeDestruction() noexcept {
  if (FDestroying) return;
  FDestroying = true;
  RunEvent(OnDestroy);
}

std::uintptr_t TForm::Handle() const noexcept { return FWindow ? FWindow->Handle() : 0; }

void TForm::SetParentWindow(std::uintptr_t Parent) {
  if (Parent == FParentWindow && (FWindow || Parent == 0)) return;
  FWindow.reset();
  FParentWindow = 0;
  if (Parent == 0) return;
  FWindow = TFormWindow::Create(Parent, FGeometry, FCaption, *this);
  FParentWindow = Parent;
  if (FVisible) FWindow->SetVisible(true);
  Invalidate();
}

void TForm::SetBorderStyle(TFormBorderStyle Style) {
  if (Style == FBorderStyle) return;
  FBorderStyle = Style;
  FGeometry.BorderWidth = BorderWidthOf(Style);
  GeometryChanged();
}

void TForm::SetBounds(std::int32_t Left, std::int32_t Top, std::int32_t Width, std::int32_t Height) {
  FGeometry.Left = Left;
  FGeometry.Top = Top;
  FGeometry.Width = Width - 2 * FGeometry.BorderWidth;
  FGeometry.Height = Height - 2 * FGeometry.BorderWidth;
  GeometryChanged();
}

void TForm::SetClientWidth(std::int32_t Width) {
  FGeometry.Width = Width;
  GeometryChanged();
}

void TForm::SetClientHeight(std::int32_t Height) {
  FGeometry.Height = Height;
  GeometryChanged();
}

void TForm::GeometryChanged() {
  if (FWindow) FWindow->SetGeometry(FGeometry);
}

void TForm::SetVisible(bool Visible) {
  if (Visible == FVisible) return;
  FVisible = Visible;
  if (FWindow) FWindow->SetVisible(Visible);
  if (Visible) RunEvent(OnShow);
}

void TForm::SetCaption(const std::string& Caption) {
  FCaption = Caption;
  if (FWindow) FWindow->SetCaption(Caption);
}

void TForm::ProcessEvents() noexcept {
  if (!FWindow) return;
  try {
    FWindow->HandleEvents();
  } catch (...) {
    // Events lost to a failure are not worth more than the host's GUI thread.
  }
  // A hidden form keeps its request until it is shown.
  if (FVisible && (FExposed || FInvalidated.exchange(false, std::memory_order_acq_rel))) {
    FExposed = false;
    RunEvent(OnPaint);
  }
}

void TForm::KeyDown(std::uint16_t Key, TShiftState Shift) noexcept { RunEvent(OnKeyDown, Key, Shift); }

void TForm::KeyCharacter(char Key) noexcept { RunEvent(OnKeyPress, Key); }

void TForm::KeyUp(std::uint16_t Key, TShiftState Shift) noexcept { RunEvent(OnKeyUp, Key, Shift); }

TPoint TForm::CursorPos() const noexcept { return FWindow ? FWindow->CursorPos() : TPoint{}; }

TPoint TForm::ScreenToClient(TPoint Point) const noexcept {
  return FWindow ? FWindow->ScreenToClient(Point) : Point;
}

void TForm::TFormCanvas::DrawPixels(const TPixelBlockView& Block, std::int32_t X, std::int32_t Y) {
  if (FForm.FWindow) FForm.FWindow->DrawPixels(Block, X, Y);
}

void TForm::WindowExposed() { FExposed = true; }

// The window is on screen when its system asks, and this paint shows the
// latest picture, so the requests kept for the next pump are met as well.
void TForm::WindowPaintNow() {
  FExposed = false;
  FInvalidated.store(false, std::memory_order_release);
  RunEvent(OnPaint);
}

void TForm::WindowMouseDown(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) {
  RunEvent(OnMouseDown, Button, Shift, X, Y);
}

void TForm::WindowMouseUp(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) {
  RunEvent(OnMouseUp, Button, Shift, X, Y);
}

void TForm::WindowMouseMove(TShiftState Shift, std::int32_t X, std::int32_t Y) {
  RunEvent(OnMouseMove, Shift, X, Y);
}
