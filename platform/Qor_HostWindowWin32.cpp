// SPDX-License-Identifier: GPL-3.0-or-later
// The host's window on Windows: a top-level window whose client area takes
// the editor, with the program's own message loop in ProcessEvents.
#include "platform/Qor_HostWindow.h"

#include "platform/Qor_Form.h"
#include "platform/Qor_WindowsBitmap.h"
#include "platform/Qor_WindowsText.h"

#include <windows.h>

#include <cstring>

namespace {

// Creates one top-level window, pumps its messages and copies its picture out. THostWindow
// forwards its calls to TImplementation, which WindowProcedure finds again through a pointer
// stored in the window. They share FWindow and FCloseRequested: the procedure changes them as
// messages arrive, and the other methods read them. A close request only raises the flag; the
// window itself stays until it is destroyed.
constexpr wchar_t HostClassName[] = L"QorHostWindow";
// WS_CLIPCHILDREN keeps the window's own painting, its black background included, off the area an
// editor's child window covers.
constexpr DWORD HostStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr int BytesPerPixel = 4;
constexpr std::uint8_t Opaque = 255;

HINSTANCE ProgramInstance() noexcept { return GetModuleHandleW(nullptr); }

// The outer size that gives the client area Width × Height.
SIZE OuterSize(std::int32_t Width, std::int32_t Height) {
  // The rectangle grows outwards from the client area, so left and top turn negative and the size
  // is a difference: with 3-pixel side borders a width of 400 spans -3 to 403, which is 406.
  RECT bounds{0, 0, Width, Height};
  AdjustWindowRectEx(&bounds, HostStyle, FALSE, 0);
  return {bounds.right - bounds.left, bounds.bottom - bounds.top};
}

}  // namespace

class THostWindow::TImplementation {
 public:
  TImplementation(const std::string& Title, std::int32_t Width, std::int32_t Height) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &WindowProcedure;
    windowClass.hInstance = ProgramInstance();
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = HostClassName;
    // A second window of the program finds the class registered already.
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
      throw EFormError("Cannot register the host window's class: " + WindowsErrorText(GetLastError()));
    const SIZE outer = OuterSize(Width, Height);
    // Passing this as the creation parameter lets WindowProcedure bind the object during
    // WM_NCCREATE, before this call returns and FWindow is set.
    FWindow = CreateWindowExW(0, HostClassName, WideText(Title).c_str(), HostStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              outer.cx, outer.cy, nullptr, nullptr, ProgramInstance(), this);
    if (!FWindow) throw EFormError("Cannot create the host window: " + WindowsErrorText(GetLastError()));
    ShowWindow(FWindow, SW_SHOWNORMAL);
    UpdateWindow(FWindow);
  }

  ~TImplementation() {
    // DestroyWindow sends WM_NCDESTROY before it returns, so WindowProcedure clears FWindow while
    // the object still exists. A window already gone has left FWindow null.
    if (FWindow) DestroyWindow(FWindow);
  }

  std::uintptr_t Handle() const noexcept { return reinterpret_cast<std::uintptr_t>(FWindow); }

  void Resize(std::int32_t Width, std::int32_t Height) {
    if (!FWindow) return;
    const SIZE outer = OuterSize(Width, Height);
    SetWindowPos(FWindow, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  bool ProcessEvents() {
    MSG message;
    // The null window filter takes messages for all windows of this thread, so an editor's child
    // window created on it is served too. A close request ends the loop and leaves later messages
    // queued.
    while (!FCloseRequested && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return FWindow && !FCloseRequested;
  }

  // A blit from the window's own context, children included: what the
  // window shows, also under a compositor.
  THostWindowImage Capture() {
    THostWindowImage result;
    if (!FWindow) return result;
    // Runs the pending paints of the window and its children before the copy, which would
    // otherwise show stale areas.
    RedrawWindow(FWindow, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT client{};
    GetClientRect(FWindow, &client);
    const int width = client.right;
    const int height = client.bottom;
    if (width <= 0 || height <= 0) return result;
    HDC window = GetDC(FWindow);
    HDC memory = CreateCompatibleDC(window);
    const BITMAPINFO header = TopDownBitmapHeader(width, height);
    void* bits = nullptr;
    HBITMAP section = memory ? CreateDIBSection(memory, &header, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (section) {
      const HGDIOBJ previous = SelectObject(memory, section);
      if (BitBlt(memory, 0, 0, width, height, window, 0, 0, SRCCOPY)) {
        // GDI may batch drawing; the flush completes the blit before the section's memory is read
        // directly.
        GdiFlush();
        result.Width = width;
        result.Height = height;
        // Four-byte pixels leave no padding at the row ends, so one copy takes all rows: 3 × 2
        // pixels are 24 bytes, with alpha at 3, 7, 11 and so on.
        result.Pixels.resize(static_cast<std::size_t>(width) * height * BytesPerPixel);
        std::memcpy(result.Pixels.data(), bits, result.Pixels.size());
        // The device leaves the fourth byte undefined.
        for (std::size_t alpha = 3; alpha < result.Pixels.size(); alpha += BytesPerPixel)
          result.Pixels[alpha] = Opaque;
      }
      // A bitmap cannot be deleted while it is selected into a context, so the earlier one goes
      // back first.
      SelectObject(memory, previous);
      DeleteObject(section);
    }
    if (memory) DeleteDC(memory);
    ReleaseDC(FWindow, window);
    return result;
  }

 private:
  static LRESULT CALLBACK WindowProcedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    if (Message == WM_NCCREATE) {
      SetWindowLongPtrW(Window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams));
    }
    // Messages sent before WM_NCCREATE find a null pointer here and get the default handling.
    auto* self = reinterpret_cast<TImplementation*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
    if (self && Message == WM_CLOSE) {
      // The tool closes the editor before the window goes.
      self->FCloseRequested = true;
      // DefWindowProcW must not see this message: its default answer to WM_CLOSE destroys the
      // window.
      return 0;
    }
    if (self && Message == WM_NCDESTROY) self->FWindow = nullptr;
    return DefWindowProcW(Window, Message, WParam, LParam);
  }

  HWND FWindow = nullptr;
  bool FCloseRequested = false;
};

THostWindow::THostWindow(const std::string& Title, std::int32_t Width, std::int32_t Height)
    : FImplementation(std::make_unique<TImplementation>(Title, Width, Height)) {}

THostWindow::~THostWindow() = default;

std::uintptr_t THostWindow::Handle() const noexcept { return FImplementation->Handle(); }
void THostWindow::Resize(std::int32_t Width, std::int32_t Height) { FImplementation->Resize(Width, Height); }
bool THostWindow::ProcessEvents() { return FImplementation->ProcessEvents(); }
THostWindowImage THostWindow::Capture() { return FImplementation->Capture(); }
