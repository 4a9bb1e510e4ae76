// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Qor_X11Connection.h"

#include "platform/Qor_Form.h"

#include <atomic>
#include <mutex>

namespace {

// The handlers are installed by the first trap and given back by the last,
// whichever threads they are on.
std::mutex GInstallMutex;
int GInstalledTraps = 0;
std::atomic<XErrorHandler> GHostErrorHandler{nullptr};
std::atomic<XIOErrorHandler> GHostConnectionHandler{nullptr};

// Xlib reports an error on the thread that made the call, so the traps of
// that thread are the ones to ask.
thread_local TX11ErrorTrap* tInnermostTrap = nullptr;

}  // namespace

TX11Connection::TX11Connection() : FDisplay(XOpenDisplay(nullptr)) {
  if (!FDisplay) throw EFormError("Cannot open the X display");
  XSetIOErrorExitHandler(FDisplay, &TX11Connection::ConnectionLost, this);
}

TX11Connection::~TX11Connection() {
  TX11ErrorTrap trap(*this);
  XCloseDisplay(FDisplay);
  // Tells the trap that there is nothing left to wait for.
  FDisplay = nullptr;
}

// Xlib's default here ends the process; returning leaves the connection dead.
void TX11Connection::ConnectionLost(Display*, void* Self) { static_cast<TX11Connection*>(Self)->FLost = true; }

TX11ErrorTrap::TX11ErrorTrap(TX11Connection& Connection) : FConnection(Connection), FOuterTrap(tInnermostTrap) {
  {
    std::lock_guard lock(GInstallMutex);
    if (GInstalledTraps++ == 0) {
      GHostErrorHandler = XSetErrorHandler(&TX11ErrorTrap::HandleError);
      GHostConnectionHandler = XSetIOErrorHandler(&TX11ErrorTrap::HandleConnectionLoss);
    }
  }
  tInnermostTrap = this;
}

TX11ErrorTrap::~TX11ErrorTrap() {
  WaitForAnswers();
  tInnermostTrap = FOuterTrap;
  std::lock_guard lock(GInstallMutex);
  if (--GInstalledTraps == 0) {
    XSetErrorHandler(GHostErrorHandler);
    XSetIOErrorHandler(GHostConnectionHandler);
  }
}

bool TX11ErrorTrap::Failed() {
  WaitForAnswers();
  return FErrorSeen || FConnection.Lost();
}

// Only a round trip proves that the server has answered; it is skipped when
// nothing was sent since the last one.
void TX11ErrorTrap::WaitForAnswers() {
  Display* display = FConnection.Handle();
  if (FConnection.Lost() || !display) return;
  if (XNextRequest(display) - 1 > XLastKnownRequestProcessed(display)) XSync(display, False);
}

TX11ErrorTrap* TX11ErrorTrap::TrapFor(Display* Connection) {
  for (TX11ErrorTrap* trap = tInnermostTrap; trap; trap = trap->FOuterTrap) {
    if (trap->FConnection.Handle() == Connection) return trap;
  }
  return nullptr;
}

int TX11ErrorTrap::HandleError(Display* Connection, XErrorEvent* Error) {
  if (TX11ErrorTrap* trap = TrapFor(Connection)) {
    trap->FErrorSeen = true;
    return 0;
  }
  const XErrorHandler host = GHostErrorHandler;
  return host ? host(Connection, Error) : 0;
}

int TX11ErrorTrap::HandleConnectionLoss(Display* Connection) {
  if (TrapFor(Connection)) return 0;
  const XIOErrorHandler host = GHostConnectionHandler;
  return host ? host(Connection) : 0;
}
