// SPDX-License-Identifier: GPL-3.0-or-later
// A form: a window that lives inside a window of the host, paints through a
// canvas and reports the mouse. The window system stays behind TFormWindow.
//
// Everything except Invalidate belongs to the thread that created the form
// (the host's GUI thread). Nothing runs on its own: the owner calls
// ProcessEvents regularly (the editor-idle request), which handles what the
// window system queued and paints when the window was exposed or invalidated.
#pragma once

#include "common/Qor_Classes.h"
#include "common/Qor_Exception.h"
#include "platform/Qor_FormWindow.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class EFormError : public Exception {
 public:
  using Exception::Exception;
};

enum class TFormBorderStyle { bsNone, bsSingle };

using TMouseEvent =
    TDelegate<void(TObject* Sender, TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y)>;
using TMouseMoveEvent = TDelegate<void(TObject* Sender, TShiftState Shift, std::int32_t X, std::int32_t Y)>;
// Key is a platform virtual-key code.
using TKeyEvent = TDelegate<void(TObject* Sender, std::uint16_t Key, TShiftState Shift)>;
using TKeyPressEvent = TDelegate<void(TObject* Sender, char Key)>;

class TForm : public TObject, private TFormWindowEvents {
 public:
  explicit TForm(TObject* Owner = nullptr);
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  // C++ cannot call a derived class from a base constructor or destructor, so
  // whoever makes a form runs these two around its life (MakeForm does).
  // Both swallow an exception of their callback: a form whose OnCreate
  // failed is kept, as it is.
  void AfterConstruction() noexcept;
  void BeforeDestruction() noexcept;

  TObject* Owner() const noexcept { return FOwner; }

  // The native window (an X11 Window id), 0 while the form has no window.
  std::uintptr_t Handle() const noexcept;

  // Making a window the parent creates the form's own window inside it;
  // 0 destroys the form's window. Raises EFormError when Parent is not
  // usable; the form is then left without a window.
  std::uintptr_t ParentWindow() const noexcept { return FParentWindow; }
  void SetParentWindow(std::uintptr_t Parent);

  TFormBorderStyle BorderStyle() const noexcept { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Style);

  std::int32_t Left() const noexcept { return FGeometry.Left; }
  std::int32_t Top() const noexcept { return FGeometry.Top; }
  // Outer size, border included.
  std::int32_t Width() const noexcept { return FGeometry.Width + 2 * FGeometry.BorderWidth; }
  std::int32_t Height() const noexcept { return FGeometry.Height + 2 * FGeometry.BorderWidth; }
  std::int32_t ClientWidth() const noexcept { return FGeometry.Width; }
  std::int32_t ClientHeight() const noexcept { return FGeometry.Height; }
  void SetBounds(std::int32_t Left, std::int32_t Top, std::int32_t Width, std::int32_t Height);
  void SetClientWidth(std::int32_t Width);
  void SetClientHeight(std::int32_t Height);

  bool Visible() const noexcept { return FVisible; }
  // Becoming visible runs OnShow.
  void SetVisible(bool Visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  const std::string& Caption() const noexcept { return FCaption; }
  void SetCaption(const std::string& Caption);

  // Asks for a paint at the next ProcessEvents. Safe from any thread.
  void Invalidate() noexcept { FInvalidated.store(true, std::memory_order_release); }
  // Handles the window's pending events, then paints once if the window was
  // exposed or invalidated. Exceptions of the callbacks are swallowed.
  void ProcessEvents() noexcept;

  // Draws on the form's window; nothing happens without a window.
  TCanvas& Canvas() noexcept { return FCanvas; }

  // Keys forwarded by the host. A form has no controls that could hold the
  // focus, so it takes them itself.
  void KeyDown(std::uint16_t Key, TShiftState Shift) noexcept;
  void KeyCharacter(char Key) noexcept;
  void KeyUp(std::uint16_t Key, TShiftState Shift) noexcept;

  // The pointer in screen coordinates, and a screen point in the client area's
  // coordinates; both (unchanged) without a window.
  TPoint CursorPos() const noexcept;
  TPoint ScreenToClient(TPoint Point) const noexcept;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnPaint;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

 private:
  class TFormCanvas final : public TCanvas {
   public:
    explicit TFormCanvas(TForm& Form) : FForm(Form) {}
    void DrawPixels(const TPixelBlockView& Block, std::int32_t X, std::int32_t Y) override;

   private:
    TForm& FForm;
  };

  void WindowExposed() override;
  void WindowPaintNow() override;
  void WindowMouseDown(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) override;
  void WindowMouseUp(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) override;
  void WindowMouseMove(TShiftState Shift, std::int32_t X, std::int32_t Y) override;

  template <typename TEvent, typename... TArguments>
  void RunEvent(const TEvent& Event, TArguments... Arguments) noexcept;
  void GeometryChanged();

  TObject* FOwner;
  std::unique_ptr<TFormWindow> FWindow;
  std::uintptr_t FParentWindow = 0;
  TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSingle;
  TFormGeometry FGeometry;
  bool FVisible = false;
  bool FDestroying = false;
  bool FExposed = false;
  std::string FCaption;
  std::atomic<bool> FInvalidated{false};
  TFormCanvas FCanvas{*this};
};

// Makes a form of class TFormClass and runs its creation step; the deleter
// runs the destruction step first.
struct TFormDeleter {
  void operator()(TForm* Form) const noexcept {
    Form->BeforeDestruction();
    delete Form;
  }
};
using TFormPtr = std::unique_ptr<TForm, TFormDeleter>;

template <typename TFormClass, typename... TArguments>
std::unique_ptr<TFormClass, TFormDeleter> MakeForm(TArguments&&... Arguments) {
  std::unique_ptr<TFormClass, TFormDeleter> form(new TFormClass(std::forward<TArguments>(Arguments)...));
  form->AfterConstruction();
  return form;
}
