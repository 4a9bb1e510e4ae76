// SPDX-License-Identifier: GPL-3.0-or-later
// The form's window on X11: a child of the host's window, on a connection of
// its own so that the host's event loop never sees our events and we never
// see the host's.
#include "platform/Qor_Form.h"
#include "platform/Qor_X11Connection.h"
#include "platform/Qor_X11PixelTransfer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>

namespace {

constexpr long FormEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

// A visual whose pixels carry alpha would let a compositor see through us.
constexpr int DeepestOpaqueDepth = 24;

// X11 does not create windows of size 0.
unsigned WindowExtent(std::int32_t Extent) { return static_cast<unsigned>(std::max(Extent, 1)); }

TShiftState ShiftStateOf(unsigned State) {
  TShiftState shift = 0;
  if (State & ShiftMask) shift |= ssShift;
  if (State & ControlMask) shift |= ssCtrl;
  if (State & Mod1Mask) shift |= ssAlt;
  if (State & Button1Mask) shift |= ssLeft;
  if (State & Button2Mask) shift |= ssMiddle;
  if (State & Button3Mask) shift |= ssRight;
  return shift;
}

struct TButton {
  TMouseButton Button;
  TShiftFlag Flag;
};

// Only the three real buttons; 4 to 7 are the wheel, which a form does not take as clicks.
std::optional<TButton> ButtonOf(unsigned Button) {
  switch (Button) {
    case Button1: return TButton{TMouseButton::mbLeft, ssLeft};
    case Button2: return TButton{TMouseButton::mbMiddle, ssMiddle};
    case Button3: return TButton{TMouseButton::mbRight, ssRight};
    default: return std::nullopt;
  }
}

// The TrueColor visual of the screen that serves our pixel blocks best: one
// that takes them as they are, then the screen's own, then the deepest.
std::optional<XVisualInfo> ChooseVisual(Display* Connection, int Screen) {
  XVisualInfo pattern{};
  pattern.screen = Screen;
  pattern.c_class = TrueColor;
  int count = 0;
  XVisualInfo* visuals = XGetVisualInfo(Connection, VisualScreenMask | VisualClassMask, &pattern, &count);
  if (!visuals) return std::nullopt;
  Visual* screenVisual = DefaultVisual(Connection, Screen);
  const auto rank = [&](const XVisualInfo& visual) {
    return std::tuple(visual.depth <= DeepestOpaqueDepth, TX11PixelTransfer::TakesBlocksAsTheyAre(Connection, visual),
                      visual.visual == screenVisual, visual.depth);
  };
  const XVisualInfo* best = std::max_element(visuals, visuals + count, [&](const auto& left, const auto& right) {
    return rank(left) < rank(right);
  });
  std::optional<XVisualInfo> chosen;
  if (best->depth <= DeepestOpaqueDepth) chosen = *best;
  XFree(visuals);
  return chosen;
}

class TX11FormWindow final : public TFormWindow {
 public:
  TX11FormWindow(std::uintptr_t Parent, const TFormGeometry& Geometry, const std::string& Caption,
                 TFormWindowEvents& Events);
  ~TX11FormWindow() override;

  std::uintptr_t Handle() const noexcept override { return FWindow; }
  void SetGeometry(const TFormGeometry& Geometry) noexcept override;
  void SetVisible(bool Visible) noexcept override;
  void SetCaption(const std::string& Caption) noexcept override;
  void DrawPixels(const TPixelBlockView& Block, std::int32_t X, std::int32_t Y) noexcept override;
  void HandleEvents() override;
  TPoint CursorPos() const noexcept override;
  TPoint ScreenToClient(TPoint Point) const noexcept override;

 private:
  void Dispatch(const XEvent& Event);
  void ReleaseWindow();
  Display* Connection() const noexcept { return FConnection->Handle(); }

  // Declared first, so it closes after everything made on it is released.
  std::unique_ptr<TX11Connection> FConnection;
  Window FRoot = None;
  Window FWindow = None;
  Colormap FOwnColormap = None;
  GC FContext = nullptr;
  std::unique_ptr<TX11PixelTransfer> FTransfer;
  TFormWindowEvents& FEvents;
};

TX11FormWindow::TX11FormWindow(std::uintptr_t Parent, const TFormGeometry& Geometry, const std::string& Caption,
                               TFormWindowEvents& Events)
    : FConnection(std::make_unique<TX11Connection>()), FEvents(Events) {
  Display* connection = Connection();
  TX11ErrorTrap trap(*FConnection);
  const Window parent = static_cast<Window>(Parent);
  XWindowAttributes parentAttributes{};
  if (!XGetWindowAttributes(connection, parent, &parentAttributes) || trap.Failed()) {
    throw EFormError(FormatText("The parent window 0x%lx does not exist", parent));
  }
  const int screen = XScreenNumberOfScreen(parentAttributes.screen);
  const std::optional<XVisualInfo> visual = ChooseVisual(connection, screen);
  if (!visual) throw EFormError("The X screen has no TrueColor visual");
  FRoot = parentAttributes.root;

  XSetWindowAttributes attributes{};
  // No background: the form paints all of its client area, so the server
  // clears nothing before an expose.
  attributes.background_pixmap = None;
  attributes.border_pixel = 0;
  attributes.event_mask = FormEventMask;
  if (visual->visual == DefaultVisual(connection, screen)) {
    attributes.colormap = DefaultColormap(connection, screen);
  } else {
    FOwnColormap = XCreateColormap(connection, FRoot, visual->visual, AllocNone);
    attributes.colormap = FOwnColormap;
  }
  FWindow = XCreateWindow(connection, parent, Geometry.Left, Geometry.Top, WindowExtent(Geometry.Width),
                          WindowExtent(Geometry.Height), static_cast<unsigned>(Geometry.BorderWidth),
                          visual->depth, InputOutput, visual->visual,
                          CWBackPixmap | CWBorderPixel | CWEventMask | CWColormap, &attributes);
  if (!Caption.empty()) XStoreName(connection, FWindow, Caption.c_str());
  FContext = XCreateGC(connection, FWindow, 0, nullptr);
  if (trap.Failed()) {
    ReleaseWindow();
    throw EFormError(FormatText("Cannot create a window in 0x%lx", parent));
  }
  FTransfer = std::make_unique<TX11PixelTransfer>(connection, *visual);
}

TX11FormWindow::~TX11FormWindow() { ReleaseWindow(); }

// The host may have destroyed its window, and ours with it, before closing
// us: the errors that then come back stay in the trap.
void TX11FormWindow::ReleaseWindow() {
  FTransfer.reset();
  TX11ErrorTrap trap(*FConnection);
  // The context is also memory of ours; on a lost connection the request
  // goes nowhere and the memory is still released.
  if (FContext) XFreeGC(Connection(), FContext);
  if (!FConnection->Lost()) {
    if (FWindow != None) XDestroyWindow(Connection(), FWindow);
    if (FOwnColormap != None) XFreeColormap(Connection(), FOwnColormap);
  }
  FContext = nullptr;
  FWindow = None;
  FOwnColormap = None;
}

void TX11FormWindow::SetGeometry(const TFormGeometry& Geometry) noexcept {
  if (FConnection->Lost()) return;
  TX11ErrorTrap trap(*FConnection);
  XMoveResizeWindow(Connection(), FWindow, Geometry.Left, Geometry.Top, WindowExtent(Geometry.Width),
                    WindowExtent(Geometry.Height));
  XSetWindowBorderWidth(Connection(), FWindow, static_cast<unsigned>(Geometry.BorderWidth));
}

void TX11FormWindow::SetVisible(bool Visible) noexcept {
  if (FConnection->Lost()) return;
  TX11ErrorTrap trap(*FConnection);
  if (Visible) {
    XMapWindow(Connection(), FWindow);
  } else {
    XUnmapWindow(Connection(), FWindow);
  }
}

void TX11FormWindow::SetCaption(const std::string& Caption) noexcept {
  if (FConnection->Lost()) return;
  TX11ErrorTrap trap(*FConnection);
  XStoreName(Connection(), FWindow, Caption.c_str());
}

void TX11FormWindow::DrawPixels(const TPixelBlockView& Block, std::int32_t X, std::int32_t Y) noexcept {
  if (FConnection->Lost()) return;
  TX11ErrorTrap trap(*FConnection);
  FTransfer->Put(FWindow, FContext, Block, X, Y);
}

void TX11FormWindow::HandleEvents() {
  TX11ErrorTrap trap(*FConnection);
  // XPending finds a lost connection and ends the loop; XNextEvent is only
  // safe while events are queued.
  while (!FConnection->Lost() && XPending(Connection()) > 0) {
    XEvent event;
    XNextEvent(Connection(), &event);
    if (event.xany.window == FWindow) Dispatch(event);
  }
}

void TX11FormWindow::Dispatch(const XEvent& Event) {
  switch (Event.type) {
    case Expose:
      FEvents.WindowExposed();
      break;
    case ButtonPress:
      // The state is the one before the press; the form wants the pressed button in it.
      if (const auto button = ButtonOf(Event.xbutton.button)) {
        FEvents.WindowMouseDown(button->Button, ShiftStateOf(Event.xbutton.state) | button->Flag, Event.xbutton.x,
                               Event.xbutton.y);
      }
      break;
    case ButtonRelease:
      if (const auto button = ButtonOf(Event.xbutton.button)) {
        FEvents.WindowMouseUp(button->Button, ShiftStateOf(Event.xbutton.state) & ~button->Flag, Event.xbutton.x,
                             Event.xbutton.y);
      }
      break;
    case MotionNotify:
      FEvents.WindowMouseMove(ShiftStateOf(Event.xmotion.state), Event.xmotion.x, Event.xmotion.y);
      break;
    default:
      break;
  }
}

TPoint TX11FormWindow::CursorPos() const noexcept {
  if (FConnection->Lost()) return {};
  TX11ErrorTrap trap(*FConnection);
  Window root = None;
  Window child = None;
  int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
  unsigned state = 0;
  if (!XQueryPointer(Connection(), FRoot, &root, &child, &rootX, &rootY, &windowX, &windowY, &state)) return {};
  return {rootX, rootY};
}

TPoint TX11FormWindow::ScreenToClient(TPoint Point) const noexcept {
  if (FConnection->Lost()) return Point;
  TX11ErrorTrap trap(*FConnection);
  int clientX = 0, clientY = 0;
  Window child = None;
  if (!XTranslateCoordinates(Connection(), FRoot, FWindow, Point.X, Point.Y, &clientX, &clientY, &child)) {
    return Point;
  }
  return {clientX, clientY};
}

}  // namespace

std::unique_ptr<TFormWindow> TFormWindow::Create(std::uintptr_t Parent, const TFormGeometry& Geometry,
                                                 const std::string& Caption, TFormWindowEvents& Events) {
  return std::make_unique<TX11FormWindow>(Parent, Geometry, Caption, Events);
}
