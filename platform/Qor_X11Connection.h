// SPDX-License-Identifier: GPL-3.0-or-later
// Our own connection to the X server, and the trap that keeps its errors away
// from the host.
//
// Xlib's error handlers are process-wide and the host has its own (often one
// that ends the process), so every use of our connection runs inside a trap:
// it installs our handlers, and before it restores the host's it waits until
// the server has answered every request sent, so no late error of ours can
// reach the host's handler. Errors of other connections go on to the host's
// handler.
#pragma once

#include <X11/Xlib.h>

class TX11Connection {
 public:
  // Opens the display named by $DISPLAY; raises EFormError when that fails.
  TX11Connection();
  ~TX11Connection();
  TX11Connection(const TX11Connection&) = delete;
  TX11Connection& operator=(const TX11Connection&) = delete;

  Display* Handle() const noexcept { return FDisplay; }
  // A lost connection (the server went away) must not be used any more:
  // Xlib would block or crash on it.
  bool Lost() const noexcept { return FLost; }

 private:
  static void ConnectionLost(Display* Connection, void* Self);

  Display* FDisplay;
  bool FLost = false;
};

// Set for the duration of every block of Xlib calls on a connection.
class TX11ErrorTrap {
 public:
  explicit TX11ErrorTrap(TX11Connection& Connection);
  ~TX11ErrorTrap();
  TX11ErrorTrap(const TX11ErrorTrap&) = delete;
  TX11ErrorTrap& operator=(const TX11ErrorTrap&) = delete;

  // Waits for the server's answers; true when a protocol error arrived since
  // the trap was set, or the connection is lost.
  bool Failed();

 private:
  static int HandleError(Display* Connection, XErrorEvent* Error);
  static int HandleConnectionLoss(Display* Connection);
  static TX11ErrorTrap* TrapFor(Display* Connection);
  void WaitForAnswers();

  TX11Connection& FConnection;
  TX11ErrorTrap* FOuterTrap;
  bool FErrorSeen = false;
};
