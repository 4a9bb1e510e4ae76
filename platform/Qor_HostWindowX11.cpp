// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Qor_HostWindow.h"

#include "platform/Qor_Form.h"
#include "platform/Qor_X11Connection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>

namespace {

// Opens a window on a connection of its own, notes close requests and reads the window's pixels
// back as 8-bit channels. The constructor returns only after the server has reported the window
// mapped, so its handle can serve as a parent straight away. Later methods send requests only
// while the connection is not lost, and hold an error trap while they do. A lost connection or a
// close request makes ProcessEvents return false.
constexpr long HostEventMask = StructureNotifyMask;
constexpr unsigned ChannelMaximum = 255;
constexpr std::uint8_t Opaque = 255;

// One colour channel of a pixel value, scaled to 8 bits.
std::uint8_t ChannelLevel(unsigned long Pixel, unsigned long Mask) {
  // A zero mask would shift by the type's full width and divide by zero below.
  if (Mask == 0) return 0;
  const unsigned long maximum = Mask >> std::countr_zero(Mask);
  // Adding half the maximum rounds to the nearest level. With mask 0xF800 and pixel 0x8000 the
  // channel is 16 of 31, and (16 × 255 + 15) / 31 gives 132. An 8-bit channel comes out unchanged.
  return static_cast<std::uint8_t>((((Pixel & Mask) >> std::countr_zero(Mask)) * ChannelMaximum + maximum / 2) /
                                   maximum);
}

}  // namespace

class THostWindow::TImplementation {
 public:
  TImplementation(const std::string& Title, std::int32_t Width, std::int32_t Height) {
    Display* connection = FConnection.Handle();
    TX11ErrorTrap trap(FConnection);
    const int screen = DefaultScreen(connection);
    FWindow = XCreateSimpleWindow(connection, RootWindow(connection, screen), 0, 0, static_cast<unsigned>(Width),
                                  static_cast<unsigned>(Height), 0, BlackPixel(connection, screen),
                                  BlackPixel(connection, screen));
    XStoreName(connection, FWindow, Title.c_str());
    FDeleteWindow = XInternAtom(connection, "WM_DELETE_WINDOW", False);
    // With this protocol set, a window manager asks for the close with a ClientMessage instead of
    // cutting the connection; ProcessEvents recognises it by the atom.
    XSetWMProtocols(connection, FWindow, &FDeleteWindow, 1);
    // Selected before the mapping, or the MapNotify awaited below could be missed and the wait
    // would not end.
    XSelectInput(connection, FWindow, HostEventMask);
    XMapWindow(connection, FWindow);
    if (trap.Failed()) throw EFormError("Cannot create the host window");
    // The editor is parented into a window the server already shows.
    XEvent event;
    do {
      // Takes only structure events of this window; a ClientMessage stays queued for
      // ProcessEvents.
      XWindowEvent(connection, FWindow, HostEventMask, &event);
    } while (event.type != MapNotify);
  }

  ~TImplementation() {
    if (FConnection.Lost()) return;
    TX11ErrorTrap trap(FConnection);
    XDestroyWindow(FConnection.Handle(), FWindow);
  }

  std::uintptr_t Handle() const noexcept { return FWindow; }

  void Resize(std::int32_t Width, std::int32_t Height) {
    if (FConnection.Lost()) return;
    TX11ErrorTrap trap(FConnection);
    XResizeWindow(FConnection.Handle(), FWindow, static_cast<unsigned>(Width), static_cast<unsigned>(Height));
  }

  bool ProcessEvents() {
    TX11ErrorTrap trap(FConnection);
    // XPending also flushes the output buffer, so requests from Resize go out here even when no
    // event is waiting.
    while (!FConnection.Lost() && !FCloseRequested && XPending(FConnection.Handle()) > 0) {
      XEvent event;
      XNextEvent(FConnection.Handle(), &event);
      if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == FDeleteWindow)
        FCloseRequested = true;
    }
    return !FConnection.Lost() && !FCloseRequested;
  }

  THostWindowImage Capture() {
    THostWindowImage result;
    if (FConnection.Lost()) return result;
    TX11ErrorTrap trap(FConnection);
    Display* connection = FConnection.Handle();
    // An editor on a connection of its own has waited for the server's
    // answers before its idle call returned; this orders our read after them.
    XSync(connection, False);
    XWindowAttributes attributes{};
    // The size comes from the server, since Resize returns without waiting and a window manager
    // may choose another one.
    if (!XGetWindowAttributes(connection, FWindow, &attributes)) return result;
    XImage* image = XGetImage(connection, FWindow, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return result;
    result.Width = attributes.width;
    result.Height = attributes.height;
    result.Pixels.reserve(static_cast<std::size_t>(result.Width) * result.Height * 4);
    for (int y = 0; y < result.Height; ++y) {
      for (int x = 0; x < result.Width; ++x) {
        // XGetPixel hides the image's byte order and pixel size, so the masks apply to the value
        // directly.
        const unsigned long pixel = XGetPixel(image, x, y);
        result.Pixels.insert(result.Pixels.end(),
                             {ChannelLevel(pixel, image->blue_mask), ChannelLevel(pixel, image->green_mask),
                              ChannelLevel(pixel, image->red_mask), Opaque});
      }
    }
    XDestroyImage(image);
    return result;
  }

 private:
  TX11Connection FConnection;
  Window FWindow = None;
  Atom FDeleteWindow = None;
  bool FCloseRequested = false;
};

THostWindow::THostWindow(const std::string& Title, std::int32_t Width, std::int32_t Height)
    : FImplementation(std::make_unique<TImplementation>(Title, Width, Height)) {}

THostWindow::~THostWindow() = default;

std::uintptr_t THostWindow::Handle() const noexcept { return FImplementation->Handle(); }
void THostWindow::Resize(std::int32_t Width, std::int32_t Height) { FImplementation->Resize(Width, Height); }
bool THostWindow::ProcessEvents() { return FImplementation->ProcessEvents(); }
THostWindowImage THostWindow::Capture() { return FImplementation->Capture(); }
