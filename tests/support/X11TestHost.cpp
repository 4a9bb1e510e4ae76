// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/X11TestHost.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <dirent.h>

#include <bit>

namespace {

// Plays host and user against an X server over one connection of its own: the host owns a mapped
// top-level window, the user's input is faked through XTest. After construction, requests that
// bring no reply end in Sync, so the server has handled them before the caller goes on. The
// queries ask the server itself and so also see windows that other clients made. The error
// handlers at the end work apart from the connection: they are process-wide in Xlib and share one
// counter, so one THostErrorHandlers at a time gives a meaningful count.
TImageChannel ChannelOf(unsigned long Mask) {
  // A mask of 0xFF00 gives a shift of 8 and a width of 8 bits.
  return {Mask, std::countr_zero(Mask), std::popcount(Mask)};
}

// The host of this test keeps running when the server goes away, as a
// robust host would; what it does then is not under test.
void KeepRunning(Display*, void*) {}
int IgnoreConnectionLoss(Display*) { return 0; }

}  // namespace

TX11TestHost::TX11TestHost(const std::string& DisplayName, int Left, int Top, unsigned Width, unsigned Height)
    : FConnection(XOpenDisplay(DisplayName.c_str())) {
  // FWindow stays 0 then, and the caller must ask Connected() before using the other methods.
  if (!FConnection) return;
  XSetIOErrorExitHandler(FConnection, &KeepRunning, nullptr);
  const int screen = DefaultScreen(FConnection);
  FWindow = XCreateSimpleWindow(FConnection, RootWindow(FConnection, screen), Left, Top, Width, Height, 0,
                                BlackPixel(FConnection, screen), BlackPixel(FConnection, screen));
  // Without a window manager the window stays where it was put.
  XSelectInput(FConnection, FWindow, StructureNotifyMask);
  // The events were selected before this call, so MapNotify cannot slip past the loop below, which
  // drops other structure events until it comes.
  XMapWindow(FConnection, FWindow);
  XEvent event;
  do {
    XWindowEvent(FConnection, FWindow, StructureNotifyMask, &event);
  } while (event.type != MapNotify);
}

TX11TestHost::~TX11TestHost() {
  if (!FConnection) return;
  // Xlib's default handler would end the test when the server is gone.
  const XIOErrorHandler previous = XSetIOErrorHandler(&IgnoreConnectionLoss);
  XCloseDisplay(FConnection);
  // The handler is process-wide, so whatever was in place before goes back.
  XSetIOErrorHandler(previous);
}

// False keeps the events already queued. Requests that other clients have sent are not waited for.
void TX11TestHost::Sync() { XSync(FConnection, False); }

void TX11TestHost::MovePointer(int ScreenX, int ScreenY) {
  XTestFakeMotionEvent(FConnection, DefaultScreen(FConnection), ScreenX, ScreenY, CurrentTime);
  Sync();
}

void TX11TestHost::PressButton(unsigned Button, bool Down) {
  XTestFakeButtonEvent(FConnection, Button, Down, CurrentTime);
  Sync();
}

void TX11TestHost::PressKey(TModifierKey Key, bool Down) {
  const KeySym symbol = Key == TModifierKey::Shift     ? XK_Shift_L
                        : Key == TModifierKey::Control ? XK_Control_L
                                                       : XK_Alt_L;
  // XTest presses keys, not symbols, so the symbol is looked up in the server's keyboard mapping
  // first.
  XTestFakeKeyEvent(FConnection, XKeysymToKeycode(FConnection, symbol), Down, CurrentTime);
  Sync();
}

std::vector<TWindowId> TX11TestHost::ChildrenOfHostWindow() {
  Window root = None, parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<TWindowId> result;
  if (XQueryTree(FConnection, FWindow, &root, &parent, &children, &count)) result.assign(children, children + count);
  if (children) XFree(children);
  return result;
}

TWindowGeometry TX11TestHost::GeometryOf(TWindowId Target) {
  TWindowGeometry geometry;
  Window root = None;
  unsigned depth = 0;
  XGetGeometry(FConnection, Target, &root, &geometry.Left, &geometry.Top, &geometry.Width, &geometry.Height,
               &geometry.BorderWidth, &depth);
  return geometry;
}

bool TX11TestHost::IsOnScreen(TWindowId Target) {
  XWindowAttributes attributes{};
  // IsViewable needs the ancestors mapped too: a mapped child of an unmapped window does not
  // count.
  return XGetWindowAttributes(FConnection, Target, &attributes) && attributes.map_state == IsViewable;
}

TWindowImage TX11TestHost::ReadImage(TWindowId Target, int Width, int Height) {
  TWindowImage result;
  // The window must be viewable and hold the whole area, or the server answers with an error and
  // no image comes back.
  XImage* image = XGetImage(FConnection, Target, 0, 0, static_cast<unsigned>(Width), static_cast<unsigned>(Height),
                            AllPlanes, ZPixmap);
  if (!image) return result;
  result.Width = Width;
  result.Height = Height;
  result.Red = ChannelOf(image->red_mask);
  result.Green = ChannelOf(image->green_mask);
  result.Blue = ChannelOf(image->blue_mask);
  result.Pixels.reserve(static_cast<std::size_t>(Width) * Height);
  for (int y = 0; y < Height; ++y) {
    // Row by row from the top: with Width 4, the pixel at x 1, y 2 lands at index 9.
    for (int x = 0; x < Width; ++x) result.Pixels.push_back(XGetPixel(image, x, y));
  }
  XDestroyImage(image);
  return result;
}

void TX11TestHost::RequestExpose(TWindowId Target) {
  // Zero width and height reach to the window's far edges, and True asks for the Expose events.
  XClearArea(FConnection, Target, 0, 0, 0, 0, True);
  Sync();
}

void TX11TestHost::DestroyHostWindow() {
  // Its subwindows go with it, whoever created them, and ParentHandle() keeps returning the dead
  // id.
  XDestroyWindow(FConnection, FWindow);
  Sync();
}

TWindowId TX11TestHost::DestroyedWindowId() {
  const Window window = XCreateSimpleWindow(FConnection, FWindow, 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(FConnection, window);
  Sync();
  return window;
}

TWindowId TX11TestHost::TopLevelWindowNamed(const std::string& Name) {
  Window root = None, parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  TWindowId found = 0;
  Sync();
  if (XQueryTree(FConnection, DefaultRootWindow(FConnection), &root, &parent, &children, &count))
    for (unsigned index = 0; index < count && found == 0; ++index) {
      char* name = nullptr;
      // The whole name must match, and name stays null for a window that has none. The first match
      // ends the loop.
      if (XFetchName(FConnection, children[index], &name) && name && Name == name) found = children[index];
      if (name) XFree(name);
    }
  if (children) XFree(children);
  return found;
}

void TX11TestHost::RequestClose(TWindowId Target) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = Target;
  event.xclient.message_type = XInternAtom(FConnection, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(FConnection, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With no event mask the event goes to the client that created the window, whatever that client
  // selected.
  XSendEvent(FConnection, Target, False, NoEventMask, &event);
  Sync();
}

TResourceCounts TX11TestHost::ProcessResources() {
  long descriptors = 0;
  // The count includes "." and ".." and the descriptor of this very listing, a constant surplus
  // that drops out when two counts are compared.
  if (DIR* directory = opendir("/proc/self/fd")) {
    while (readdir(directory)) ++descriptors;
    closedir(directory);
  }
  return {{"open descriptors", descriptors}};
}

namespace {
// Global because Xlib's handlers are plain functions that get no pointer to an object.
int GHostHandlerCalls = 0;
int CountError(Display*, XErrorEvent*) {
  ++GHostHandlerCalls;
  return 0;
}
int CountConnectionLoss(Display*) {
  ++GHostHandlerCalls;
  return 0;
}
}  // namespace

// Defined here since its members need the Xlib types that the header keeps out.
struct THostErrorHandlers::TOriginals {
  XErrorHandler Error;
  XIOErrorHandler ConnectionLoss;
};

THostErrorHandlers::THostErrorHandlers()
    : FOriginals(new TOriginals{XSetErrorHandler(&CountError), XSetIOErrorHandler(&CountConnectionLoss)}) {
  GHostHandlerCalls = 0;
}

THostErrorHandlers::~THostErrorHandlers() {
  XSetErrorHandler(FOriginals->Error);
  XSetIOErrorHandler(FOriginals->ConnectionLoss);
}

// Xlib tells the handler in place only by replacing it.
bool THostErrorHandlers::StillInstalled() const {
  // Both of ours go in again before the comparison, so after a false answer the next call can
  // return true.
  const XErrorHandler error = XSetErrorHandler(&CountError);
  const XIOErrorHandler connectionLoss = XSetIOErrorHandler(&CountConnectionLoss);
  return error == &CountError && connectionLoss == &CountConnectionLoss;
}

int THostErrorHandlers::Calls() const { return GHostHandlerCalls; }
