// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/Interruption.h"

#include <csignal>
#include <string>

namespace {

// Turns a signal into an exception at a point the program chooses: the handler only notes the
// number, and ordinary code asks for it later. The guard clears the note, installs the handler and
// restores the old ones; the note itself outlasts the guard.
constexpr int kSignalExitBase = 128;
constexpr int kCaught[] = {SIGINT, SIGTERM,
#ifdef SIGHUP
                           SIGHUP
#endif
};

// This type is one a signal handler may write. Zero means none arrived, as signal numbers are
// positive.
volatile std::sig_atomic_t gArrived = 0;
using THandler = void (*)(int);
// One set of slots for the whole program, so only one guard may live at a time.
THandler gPrevious[std::size(kCaught)];

extern "C" void NoteSignal(int Signal) { gArrived = Signal; }

}  // namespace

// SIGINT is 2, which gives exit code 130.
Interrupted::Interrupted(int Signal)
    : std::runtime_error("interrupted by signal " + std::to_string(Signal)), FExitCode(kSignalExitBase + Signal) {}

InterruptionGuard::InterruptionGuard() {
  // Cleared before the handlers go in, so that a signal arriving during the set-up is kept.
  gArrived = 0;
  for (std::size_t Index = 0; Index < std::size(kCaught); ++Index) {
    gPrevious[Index] = std::signal(kCaught[Index], NoteSignal);
    // A signal the caller ignores (a shell's background job) stays ignored.
    if (gPrevious[Index] == SIG_IGN) std::signal(kCaught[Index], SIG_IGN);
  }
}

InterruptionGuard::~InterruptionGuard() {
  for (std::size_t Index = 0; Index < std::size(kCaught); ++Index) std::signal(kCaught[Index], gPrevious[Index]);
}

void ThrowIfInterrupted() {
  if (gArrived != 0) throw Interrupted(gArrived);
}

int InterruptionExitCode() { return gArrived != 0 ? kSignalExitBase + gArrived : 0; }
