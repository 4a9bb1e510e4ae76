// SPDX-License-Identifier: GPL-3.0-or-later
// A virtual X server of our own for one test run, on a display number the
// server picks itself, so tests never meet a desktop or each other.
#pragma once

#include <string>
#include <sys/types.h>

class TXvfbServer {
 public:
  // Starts Xvfb with one screen of the given depth; check Running() after.
  explicit TXvfbServer(int Depth);
  ~TXvfbServer();
  TXvfbServer(const TXvfbServer&) = delete;
  TXvfbServer& operator=(const TXvfbServer&) = delete;

  bool Running() const { return FProcess > 0 && !FDisplayName.empty(); }
  // Why the server is not running, for the skip message.
  const std::string& Problem() const { return FProblem; }
  // ":N", for XOpenDisplay and $DISPLAY.
  const std::string& DisplayName() const { return FDisplayName; }

  // Ends the server at once, as a crash would.
  void Kill();

 private:
  pid_t FProcess = 0;
  std::string FDisplayName;
  std::string FProblem;
};
