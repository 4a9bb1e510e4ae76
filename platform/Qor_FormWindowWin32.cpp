// SPDX-License-Identifier: GPL-3.0-or-later
// The form's window on Windows: a WS_CHILD of the host's window. Windows
// hands its messages to our window procedure from the host's own message
// loop, on the host's GUI thread, so there is nothing to pump at idle.
#include "platform/Qor_Form.h"
#include "platform/Qor_WindowsBitmap.h"
#include "platform/Qor_WindowsModule.h"
#include "platform/Qor_WindowsText.h"

#include <windows.h>

#include <windowsx.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

namespace {

constexpr int BytesPerPixel = 4;
constexpr int ClassNameLength = 64;

// One window class per loaded DLL: its name carries the DLL's instance
// handle, so the stereo and mono builds (or two copies of one) in one host
// never take each other's class and window procedure. The class lives as
// long as a form of this DLL does; the last one unregisters it, so that
// unloading the DLL leaves nothing behind.
class TFormWindowClass {
 public:
  static const wchar_t* Acquire(WNDPROC Procedure);
  static void Release() noexcept;

 private:
  static std::mutex FLock;
  static int FUsers;
  static wchar_t FName[ClassNameLength];
};

std::mutex TFormWindowClass::FLock;
int TFormWindowClass::FUsers = 0;
wchar_t TFormWindowClass::FName[ClassNameLength] = {};

HINSTANCE ModuleInstance() noexcept { return static_cast<HINSTANCE>(WindowsModuleInstance()); }

// A class of our name outlives a load of a DLL at this address that ended
// without unregistering it (a crash the host survived, or FreeLibrary with
// an editor open), its procedure in code that may be gone: unregister it and
// register ours. While windows of it remain, take it only if it is ours.
bool ReplaceLeftoverClass(const WNDCLASSEXW& windowClass) {
  if (UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance)) return RegisterClassExW(&windowClass) != 0;
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  return GetClassInfoExW(windowClass.hInstance, windowClass.lpszClassName, &existing) &&
         existing.lpfnWndProc == windowClass.lpfnWndProc;
}

const wchar_t* TFormWindowClass::Acquire(WNDPROC Procedure) {
  const std::lock_guard guard(FLock);
  if (FUsers == 0) {
    std::swprintf(FName, ClassNameLength, L"QorForm.%p", static_cast<void*>(ModuleInstance()));
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // No CS_DBLCLKS: a second click is a second press, as on X11. No
    // background brush: the form paints its whole client area.
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = ModuleInstance();
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = FName;
    if (!RegisterClassExW(&windowClass) &&
        (GetLastError() != ERROR_CLASS_ALREADY_EXISTS || !ReplaceLeftoverClass(windowClass))) {
      throw EFormError("Cannot register the form's window class: " + WindowsErrorText(GetLastError()));
    }
  }
  ++FUsers;
  return FName;
}

void TFormWindowClass::Release() noexcept {
  const std::lock_guard guard(FLock);
  if (--FUsers == 0) UnregisterClassW(FName, ModuleInstance());
}

// The keys and buttons of a mouse message. Alt is not in its key state.
TShiftState ShiftStateOf(WPARAM KeyState) {
  TShiftState shift = 0;
  if (KeyState & MK_SHIFT) shift |= ssShift;
  if (KeyState & MK_CONTROL) shift |= ssCtrl;
  if (KeyState & MK_LBUTTON) shift |= ssLeft;
  if (KeyState & MK_MBUTTON) shift |= ssMiddle;
  if (KeyState & MK_RBUTTON) shift |= ssRight;
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

constexpr WPARAM AnyButton = MK_LBUTTON | MK_MBUTTON | MK_RBUTTON;

DWORD StyleOf(const TFormGeometry& Geometry) {
  return WS_CHILD | WS_CLIPSIBLINGS | (Geometry.BorderWidth > 0 ? WS_BORDER : 0);
}

// A bitmap over the block's own rows, as wide as a row: Windows reads the
// pixels where they are.
BITMAPINFO DeviceIndependentHeader(const TPixelBlockView& Block) {
  return TopDownBitmapHeader(static_cast<LONG>(Block.Stride / BytesPerPixel), Block.Height);
}

// When the device refuses the direct transfer: the block copied into a DIB
// section of the same layout and blitted from a memory context.
void PaintThroughSection(HDC Target, const BITMAPINFO& Header, const TPixelBlockView& Block, int X, int Y) {
  HDC memory = CreateCompatibleDC(Target);
  if (!memory) return;
  void* sectionBits = nullptr;
  HBITMAP section = CreateDIBSection(memory, &Header, DIB_RGB_COLORS, &sectionBits, nullptr, 0);
  if (section) {
    // The last row may end at its last pixel.
    const std::size_t rowBytes = static_cast<std::size_t>(Block.Width) * BytesPerPixel;
    std::memcpy(sectionBits, Block.Bits, Block.Stride * static_cast<std::size_t>(Block.Height - 1) + rowBytes);
    const HGDIOBJ previous = SelectObject(memory, section);
    BitBlt(Target, X, Y, Block.Width, Block.Height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteObject(section);
  }
  DeleteDC(memory);
}

class TWin32FormWindow final : public TFormWindow {
 public:
  TWin32FormWindow(std::uintptr_t Parent, const TFormGeometry& Geometry, const std::string& Caption,
                   TFormWindowEvents& Events);
  ~TWin32FormWindow() override;

  std::uintptr_t Handle() const noexcept override { return reinterpret_cast<std::uintptr_t>(FWindow); }
  void SetGeometry(const TFormGeometry& Geometry) noexcept override;
  void SetVisible(bool Visible) noexcept override;
  void SetCaption(const std::string& Caption) noexcept override;
  void DrawPixels(const TPixelBlockView& Block, std::int32_t X, std::int32_t Y) noexcept override;
  void HandleEvents() override {}
  TPoint CursorPos() const noexcept override;
  TPoint ScreenToClient(TPoint Point) const noexcept override;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
  LRESULT Respond(UINT Message, WPARAM WParam, LPARAM LParam);
  void Paint();
  void ButtonDown(TMouseButton Button, WPARAM KeyState, LPARAM Position);
  void ButtonUp(TMouseButton Button, WPARAM KeyState, LPARAM Position);
  void Moved(WPARAM KeyState, LPARAM Position);
  TPoint MousePosition(LPARAM Position);

  TFormWindowEvents& FEvents;
  HWND FWindow = nullptr;
  // The context of the paint message being handled; painting at idle takes the window's.
  HDC FPaintContext = nullptr;
  // Where the last mouse message was; none before the first.
  std::optional<TPoint> FMousePosition;
};

TWin32FormWindow::TWin32FormWindow(std::uintptr_t Parent, const TFormGeometry& Geometry,
                                   const std::string& Caption, TFormWindowEvents& Events)
    : FEvents(Events) {
  const HWND parent = reinterpret_cast<HWND>(Parent);
  if (!IsWindow(parent)) throw EFormError(FormatText("The parent window %p does not exist", parent));
  const std::wstring caption = WideText(Caption);
  const wchar_t* className = TFormWindowClass::Acquire(&WindowProcedure);
  const int border = 2 * Geometry.BorderWidth;
  // WM_NCCREATE stores the handle; an early message finds this object whole.
  CreateWindowExW(0, className, caption.c_str(), StyleOf(Geometry), Geometry.Left, Geometry.Top,
                  Geometry.Width + border, Geometry.Height + border, parent, nullptr, ModuleInstance(), this);
  if (!FWindow) {
    const DWORD error = GetLastError();
    TFormWindowClass::Release();
    throw EFormError(FormatText("Cannot create a window in %p: ", parent) + WindowsErrorText(error));
  }
}

TWin32FormWindow::~TWin32FormWindow() {
  // A host that destroyed its window took ours with it (WM_NCDESTROY cleared the handle).
  if (FWindow) DestroyWindow(FWindow);
  TFormWindowClass::Release();
}

LRESULT CALLBACK TWin32FormWindow::WindowProcedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_NCCREATE) {
    auto* self = static_cast<TWin32FormWindow*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
    self->FWindow = Window;
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TWin32FormWindow*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(Window, Message, WParam, LParam);
  if (Message == WM_NCDESTROY) {
    SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
    self->FWindow = nullptr;
    return DefWindowProcW(Window, Message, WParam, LParam);
  }
  // Nothing may unwind into the host's message loop.
  try {
    return self->Respond(Message, WParam, LParam);
  } catch (...) {
    return DefWindowProcW(Window, Message, WParam, LParam);
  }
}

LRESULT TWin32FormWindow::Respond(UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // Erased by the paint that follows: no flicker.
      return 1;
    case WM_LBUTTONDOWN: ButtonDown(TMouseButton::mbLeft, WParam, LParam); return 0;
    case WM_MBUTTONDOWN: ButtonDown(TMouseButton::mbMiddle, WParam, LParam); return 0;
    case WM_RBUTTONDOWN: ButtonDown(TMouseButton::mbRight, WParam, LParam); return 0;
    case WM_LBUTTONUP: ButtonUp(TMouseButton::mbLeft, WParam, LParam); return 0;
    case WM_MBUTTONUP: ButtonUp(TMouseButton::mbMiddle, WParam, LParam); return 0;
    case WM_RBUTTONUP: ButtonUp(TMouseButton::mbRight, WParam, LParam); return 0;
    case WM_MOUSEMOVE:
      Moved(WParam, LParam);
      return 0;
    default:
      return DefWindowProcW(FWindow, Message, WParam, LParam);
  }
}

void TWin32FormWindow::Paint() {
  PAINTSTRUCT paint;
  FPaintContext = BeginPaint(FWindow, &paint);
  if (!FPaintContext) return;
  FEvents.WindowPaintNow();
  EndPaint(FWindow, &paint);
  FPaintContext = nullptr;
}

// A press captures the mouse, so that a drag leaving the window keeps
// reaching us until the last button goes up. The key state already holds
// the pressed button.
void TWin32FormWindow::ButtonDown(TMouseButton Button, WPARAM KeyState, LPARAM Position) {
  SetCapture(FWindow);
  const TPoint point = MousePosition(Position);
  FEvents.WindowMouseDown(Button, ShiftStateOf(KeyState), point.X, point.Y);
}

void TWin32FormWindow::ButtonUp(TMouseButton Button, WPARAM KeyState, LPARAM Position) {
  const TPoint point = MousePosition(Position);
  FEvents.WindowMouseUp(Button, ShiftStateOf(KeyState), point.X, point.Y);
  if (!(KeyState & AnyButton) && GetCapture() == FWindow) ReleaseCapture();
}

// Windows also sends moves when nothing moved (the capture released, a
// window appearing or going): the form hears of a move only when the
// pointer went somewhere.
void TWin32FormWindow::Moved(WPARAM KeyState, LPARAM Position) {
  const std::optional<TPoint> previous = FMousePosition;
  const TPoint point = MousePosition(Position);
  if (point == previous) return;
  FEvents.WindowMouseMove(ShiftStateOf(KeyState), point.X, point.Y);
}

TPoint TWin32FormWindow::MousePosition(LPARAM Position) {
  FMousePosition = TPoint{GET_X_LPARAM(Position), GET_Y_LPARAM(Position)};
  return *FMousePosition;
}

void TWin32FormWindow::SetGeometry(const TFormGeometry& Geometry) noexcept {
  if (!FWindow) return;
  const DWORD visible = GetWindowLongW(FWindow, GWL_STYLE) & WS_VISIBLE;
  SetWindowLongW(FWindow, GWL_STYLE, static_cast<LONG>(StyleOf(Geometry) | visible));
  const int border = 2 * Geometry.BorderWidth;
  SetWindowPos(FWindow, nullptr, Geometry.Left, Geometry.Top, Geometry.Width + border, Geometry.Height + border,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TWin32FormWindow::SetVisible(bool Visible) noexcept {
  if (FWindow) ShowWindow(FWindow, Visible ? SW_SHOWNA : SW_HIDE);
}

void TWin32FormWindow::SetCaption(const std::string& Caption) noexcept {
  if (!FWindow) return;
  try {
    SetWindowTextW(FWindow, WideText(Caption).c_str());
  } catch (...) {
    // Out of memory for the text: the caption of a child is never seen anyway.
  }
}

void TWin32FormWindow::DrawPixels(const TPixelBlockView& Block, std::int32_t X, std::int32_t Y) noexcept {
  if (!FWindow || Block.Width <= 0 || Block.Height <= 0 || Block.Stride % BytesPerPixel != 0) return;
  HDC target = FPaintContext ? FPaintContext : GetDC(FWindow);
  if (!target) return;
  const BITMAPINFO header = DeviceIndependentHeader(Block);
  const UINT rows = static_cast<UINT>(Block.Height);
  if (!SetDIBitsToDevice(target, X, Y, static_cast<DWORD>(Block.Width), rows, 0, 0, 0, rows, Block.Bits, &header,
                         DIB_RGB_COLORS)) {
    PaintThroughSection(target, header, Block, X, Y);
  }
  if (!FPaintContext) ReleaseDC(FWindow, target);
}

TPoint TWin32FormWindow::CursorPos() const noexcept {
  POINT point{};
  if (!GetCursorPos(&point)) return {};
  return {point.x, point.y};
}

TPoint TWin32FormWindow::ScreenToClient(TPoint Point) const noexcept {
  POINT point{Point.X, Point.Y};
  if (!FWindow || !::ScreenToClient(FWindow, &point)) return Point;
  return {point.x, point.y};
}

}  // namespace

std::unique_ptr<TFormWindow> TFormWindow::Create(std::uintptr_t Parent, const TFormGeometry& Geometry,
                                                 const std::string& Caption, TFormWindowEvents& Events) {
  return std::make_unique<TWin32FormWindow>(Parent, Geometry, Caption, Events);
}
