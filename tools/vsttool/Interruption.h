// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl-C, and the ends a terminal or the system sends (SIGINT, SIGTERM,
// SIGHUP): caught, so that a command stops at its next step and what it had
// not finished (a temporary file) is removed on the way out.
#pragma once

#include <stdexcept>

// Raised by ThrowIfInterrupted once a signal arrived.
class Interrupted : public std::runtime_error {
 public:
  explicit Interrupted(int Signal);
  // What a shell reports for a program the signal ended: 128 + its number.
  int ExitCode() const { return FExitCode; }

 private:
  int FExitCode;
};

// Catches the signals for its lifetime and then puts back what was there.
class InterruptionGuard {
 public:
  InterruptionGuard();
  ~InterruptionGuard();
  InterruptionGuard(const InterruptionGuard&) = delete;
  InterruptionGuard& operator=(const InterruptionGuard&) = delete;
};

// Raises Interrupted when a signal arrived since the guard was made.
void ThrowIfInterrupted();
// The exit code for the signal that arrived; 0 when none did.
int InterruptionExitCode();
