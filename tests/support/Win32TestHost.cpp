// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/Win32TestHost.h"

#include "platform/Qor_WindowsBitmap.h"

#include <windows.h>

#include <stdexcept>

namespace {

// Plays both the host and the user on Windows: it owns a popup window for the editor, injects
// mouse and key input, reads pixels back and counts the resources the process holds. Window ids
// are window handles cast to integers, converted by AsWindow and AsId. Input and window changes
// are followed by Sync, which dispatches the waiting messages so that the window procedures see
// them before the caller goes on. Windows queues messages per thread, so the host and the editor
// must live on the thread that calls these methods. MakeEditorTestHost is where a failed window
// creation is noticed.
constexpr wchar_t HostClassName[] = L"QorTestHost";
// Room for 255 characters and the terminator.
constexpr int ClassNameLength = 256;
// Where the PEB keeps the GDI handle table on x64; Wine fills it in for 64-bit programs.
constexpr std::size_t GdiTableOffset = 0xF8;
// 65536 slots, one for each value of a handle's low 16 bits.
constexpr int GdiTableEntries = 0x10000;
// What a window passing over the editor leaves in its place.
constexpr COLORREF Scribble = RGB(0, 255, 0);

HWND AsWindow(TWindowId Window) { return reinterpret_cast<HWND>(Window); }
TWindowId AsId(HWND Window) { return reinterpret_cast<TWindowId>(Window); }

void SendOne(INPUT& Input) { SendInput(1, &Input, sizeof Input); }

#ifdef _WIN64
// Wine's GetGuiResources counts nothing; its GDI handle table, which it
// keeps per process and fills in for 64-bit programs, shows the live
// objects. Windows shares its table between processes, so there
// GetGuiResources is the count that matters.
HMODULE SystemLayer() { return GetModuleHandleW(L"ntdll.dll"); }
// Wine's ntdll exports this function and Windows' own does not.
bool UnderWine() { return GetProcAddress(SystemLayer(), "wine_get_version") != nullptr; }

// Mirrors the table's memory layout, so field order and sizes must stay: 8 + 4 + 2 + 1 + 1 + 8
// makes 24 bytes an entry, and a different size would misplace every entry after the first.
struct TGdiHandleEntry {
  std::uint64_t Object;
  std::uint32_t Owner;
  std::uint16_t Unique;
  std::uint8_t StockFlag;
  std::uint8_t Reserved;
  std::uint64_t UserPointer;
};

// Returns -1 when the table cannot be found, which keeps that apart from a count of 0.
long LiveGdiTableEntries() {
  using TCurrentPeb = const std::uint8_t*(WINAPI*)();
  // Through void*: GetProcAddress's pointer type is a placeholder.
  const auto currentPeb =
      reinterpret_cast<TCurrentPeb>(reinterpret_cast<void*>(GetProcAddress(SystemLayer(), "RtlGetCurrentPeb")));
  if (!currentPeb) return -1;
  // The PEB holds a pointer to the table, not the table itself, hence the extra dereference.
  const void* table = *reinterpret_cast<void* const*>(currentPeb() + GdiTableOffset);
  if (!table) return -1;
  const auto* entries = static_cast<const TGdiHandleEntry*>(table);
  long live = 0;
  for (int index = 0; index < GdiTableEntries; ++index)
    if (entries[index].Object != 0) ++live;
  return live;
}
#endif

BOOL CALLBACK CountWindow(HWND Window, LPARAM Count) {
  ++*reinterpret_cast<long*>(Count);
  EnumChildWindows(Window, &CountWindow, Count);
  return TRUE;
}

}  // namespace

TWin32TestHost::TWin32TestHost(int Left, int Top, unsigned Width, unsigned Height) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = HostClassName;
  // The class stays registered when a host goes away. For a later host in the same process this
  // call fails, and its window is created from the earlier registration.
  RegisterClassExW(&windowClass);
  // A popup: its client area is its whole window, at (Left, Top) of the screen.
  FWindow = AsId(CreateWindowExW(0, HostClassName, L"Test host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, Left, Top,
                                 static_cast<int>(Width), static_cast<int>(Height), nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr));
  Sync();
}

TWin32TestHost::~TWin32TestHost() {
  // DestroyHostWindow may have destroyed the window already.
  if (IsWindow(AsWindow(FWindow))) DestroyWindow(AsWindow(FWindow));
  Sync();
}

void TWin32TestHost::Sync() {
  MSG message;
  // The null window takes messages for every window of this thread, the editor's included. The
  // call does not wait: the loop ends once the queue is empty.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void TWin32TestHost::MovePointer(int ScreenX, int ScreenY) {
  SetCursorPos(ScreenX, ScreenY);
  Sync();
}

void TWin32TestHost::PressButton(unsigned Button, bool Down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  switch (Button) {
    case LeftButton: input.mi.dwFlags = Down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP; break;
    case MiddleButton: input.mi.dwFlags = Down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP; break;
    case RightButton: input.mi.dwFlags = Down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP; break;
    default:
      // X11's buttons 4 and 5 are the wheel's turns: one notch on the press.
      if (!Down) return;
      input.mi.dwFlags = MOUSEEVENTF_WHEEL;
      // The field is unsigned but is read as a signed turn, so a downward notch of -120 goes in as
      // its two's complement. Any button that is not named above and is not WheelUp turns the
      // wheel down.
      input.mi.mouseData = static_cast<DWORD>(Button == WheelUp ? WHEEL_DELTA : -WHEEL_DELTA);
      break;
  }
  SendOne(input);
  Sync();
}

void TWin32TestHost::PressKey(TModifierKey Key, bool Down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  // Any key other than Shift and Control is sent as Alt, which Windows calls VK_MENU.
  input.ki.wVk = Key == TModifierKey::Shift ? VK_SHIFT : Key == TModifierKey::Control ? VK_CONTROL : VK_MENU;
  input.ki.dwFlags = Down ? 0 : KEYEVENTF_KEYUP;
  SendOne(input);
  Sync();
}

std::vector<TWindowId> TWin32TestHost::ChildrenOfHostWindow() {
  std::vector<TWindowId> children;
  if (!IsWindow(AsWindow(FWindow))) return children;
  // Walks the direct children only, from the top of the Z order down, so the topmost child comes
  // first.
  for (HWND child = GetWindow(AsWindow(FWindow), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(AsId(child));
  return children;
}

TWindowGeometry TWin32TestHost::GeometryOf(TWindowId Target) {
  TWindowGeometry geometry;
  RECT outer{}, client{};
  // A window that no longer exists yields the default geometry.
  if (!GetWindowRect(AsWindow(Target), &outer) || !GetClientRect(AsWindow(Target), &client)) return geometry;
  // Converts the rectangle's two corners from screen coordinates to the parent's client area, so
  // that Left and Top are relative to the parent.
  MapWindowPoints(HWND_DESKTOP, GetParent(AsWindow(Target)), reinterpret_cast<POINT*>(&outer), 2);
  geometry.Left = outer.left;
  geometry.Top = outer.top;
  geometry.Width = static_cast<unsigned>(client.right);
  geometry.Height = static_cast<unsigned>(client.bottom);
  // Assumes equal borders left and right: an outer width of 304 around a client width of 302 gives
  // 1.
  geometry.BorderWidth = static_cast<unsigned>((outer.right - outer.left - client.right) / 2);
  return geometry;
}

bool TWin32TestHost::IsOnScreen(TWindowId Target) { return IsWindowVisible(AsWindow(Target)); }

TWindowImage TWin32TestHost::ReadImage(TWindowId Target, int Width, int Height) {
  TWindowImage result;
  HDC window = GetDC(AsWindow(Target));
  if (!window) return result;
  HDC memory = CreateCompatibleDC(window);
  // Top-down rows put the image's first row first in memory, so the pixels can be copied out in
  // one run.
  const BITMAPINFO header = TopDownBitmapHeader(Width, Height);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(memory, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previous = SelectObject(memory, section);
  if (BitBlt(memory, 0, 0, Width, Height, window, 0, 0, SRCCOPY)) {
    // GDI may batch its drawing; the copy must be finished before the bits are read directly.
    GdiFlush();
    result.Width = Width;
    result.Height = Height;
    // Each channel is given as mask, shift and number of bits: 0xFF8000 reads as red 255, green
    // 128, blue 0.
    result.Red = {0xFF0000, 16, 8};
    result.Green = {0x00FF00, 8, 8};
    result.Blue = {0x0000FF, 0, 8};
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    result.Pixels.assign(pixels, pixels + static_cast<std::size_t>(Width) * Height);
    // The top byte of a 32-bit pixel carries no colour; clearing it lets pixels be compared as
    // whole numbers.
    for (unsigned long& pixel : result.Pixels) pixel &= 0xFFFFFF;
  }
  // A bitmap cannot be deleted while it is selected into a device context, so the previous one
  // goes back first.
  SelectObject(memory, previous);
  DeleteObject(section);
  DeleteDC(memory);
  ReleaseDC(AsWindow(Target), window);
  return result;
}

void TWin32TestHost::RequestExpose(TWindowId Target) {
  HDC window = GetDC(AsWindow(Target));
  RECT client{};
  GetClientRect(AsWindow(Target), &client);
  HBRUSH brush = CreateSolidBrush(Scribble);
  FillRect(window, &client, brush);
  DeleteObject(brush);
  ReleaseDC(AsWindow(Target), window);
  // Only marks the area as needing paint. The editor repaints when messages are next dispatched,
  // and until then the scribble stays visible.
  InvalidateRect(AsWindow(Target), nullptr, TRUE);
}

void TWin32TestHost::DestroyHostWindow() {
  // Windows destroys the child windows along with it, so an editor still open inside goes too.
  DestroyWindow(AsWindow(FWindow));
  Sync();
}

TWindowId TWin32TestHost::DestroyedWindowId() {
  const HWND window = CreateWindowExW(0, HostClassName, L"", WS_CHILD, 0, 0, 1, 1, AsWindow(FWindow), nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
  // The handle was real a moment ago but names no window now. Windows may reuse handle values, so
  // use the id soon.
  DestroyWindow(window);
  return AsId(window);
}

TResourceCounts TWin32TestHost::ProcessResources() {
  const HANDLE process = GetCurrentProcess();
  long windows = 0;
  EnumThreadWindows(GetCurrentThreadId(), &CountWindow, reinterpret_cast<LPARAM>(&windows));
  TResourceCounts counts{{"GDI objects", static_cast<long>(GetGuiResources(process, GR_GDIOBJECTS))},
                         {"USER objects", static_cast<long>(GetGuiResources(process, GR_USEROBJECTS))},
                         {"windows of the thread", windows}};
#ifdef _WIN64
  if (UnderWine()) counts["GDI table entries"] = LiveGdiTableEntries();
#endif
  return counts;
}

TWindowClass TWin32TestHost::ClassOf(TWindowId Window) {
  wchar_t name[ClassNameLength] = {};
  const int length = GetClassNameW(AsWindow(Window), name, ClassNameLength);
  TWindowClass windowClass;
  // A class is identified by its name together with the module that registered it, so both are
  // kept.
  windowClass.Instance = static_cast<std::uintptr_t>(GetClassLongPtrW(AsWindow(Window), GCLP_HMODULE));
  // Narrowing keeps ASCII names intact; IsRegistered and RegisterLeftover widen them again
  // character by character.
  for (int index = 0; index < length; ++index) windowClass.Name.push_back(static_cast<char>(name[index]));
  return windowClass;
}

bool TWin32TestHost::IsRegistered(const TWindowClass& Class) {
  const std::wstring name(Class.Name.begin(), Class.Name.end());
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  return GetClassInfoExW(reinterpret_cast<HINSTANCE>(Class.Instance), name.c_str(), &info) != 0;
}

void TWin32TestHost::RegisterLeftover(const TWindowClass& Class) {
  const std::wstring name(Class.Name.begin(), Class.Name.end());
  WNDCLASSEXW leftover{};
  leftover.cbSize = sizeof leftover;
  // The default procedure belongs to the system, so the leftover class does not depend on the
  // plug-in's code staying loaded.
  leftover.lpfnWndProc = DefWindowProcW;
  leftover.hInstance = reinterpret_cast<HINSTANCE>(Class.Instance);
  leftover.lpszClassName = name.c_str();
  // Registration also fails if that module already has a class of this name.
  if (!RegisterClassExW(&leftover)) throw std::runtime_error("Cannot register the leftover window class");
}

std::unique_ptr<TEditorTestHost> MakeEditorTestHost(int Left, int Top, unsigned Width, unsigned Height,
                                                    std::string& Problem, int) {
  // The constructor does not report a failed creation; the zero handle below does. The unnamed
  // last parameter, where TFormFixture passes its depth, has no effect here.
  auto host = std::make_unique<TWin32TestHost>(Left, Top, Width, Height);
  if (host->ParentHandle() == 0) {
    Problem = "Cannot create the host window";
    return nullptr;
  }
  // Where the last test left the pointer would otherwise count as a first movement.
  host->MovePointer(0, 0);
  return host;
}
