// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

// Runs an Xvfb child process for the life of one object. The constructor spawns it with the write
// end of a pipe, ReadDisplayNumber takes the chosen number from the read end, and the result
// becomes FDisplayName, or FProblem when a step fails. FProcess above zero means a child still to
// be ended and reaped, which both Kill() and the destructor go by.
extern char** environ;

namespace {

constexpr int StartTimeoutMilliseconds = 10000;
constexpr const char* ScreenSize = "640x480";

// Xvfb writes the display number it chose, then a newline, to this descriptor.
std::string ReadDisplayNumber(int Descriptor) {
  // The timeout starts afresh for each character. A timeout, a read error or the end of the pipe
  // drops the digits so far: "99" without its newline gives an empty string.
  std::string number;
  pollfd waiting{Descriptor, POLLIN, 0};
  while (poll(&waiting, 1, StartTimeoutMilliseconds) > 0) {
    char character = 0;
    if (read(Descriptor, &character, 1) != 1) break;
    if (character == '\n') return number;
    number += character;
  }
  return {};
}

}  // namespace

TXvfbServer::TXvfbServer(int Depth) {
  int channel[2];
  if (pipe2(channel, O_CLOEXEC) != 0) {
    FProblem = "cannot make a pipe";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Duplicating a descriptor onto itself clears close-on-exec in the child
  // only, so the server inherits the write end and nothing else of ours.
  // Its chatter goes nowhere.
  posix_spawn_file_actions_adddup2(&actions, channel[1], channel[1]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string descriptor = std::to_string(channel[1]);
  // A depth of 24 gives "640x480x24".
  const std::string screen = std::string(ScreenSize) + "x" + std::to_string(Depth);
  std::vector<std::string> words = {"Xvfb", "-displayfd", descriptor, "-screen", "0", screen,
                                    "-nolisten", "tcp", "-noreset"};
  // These pointers lead into the strings of words, which must stay unchanged until the spawn
  // returns.
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  const int failure = posix_spawnp(&FProcess, "Xvfb", &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Our copy of the write end has to go before reading, or a server that dies early would not show
  // as the end of the pipe and the reader would sit out its timeout.
  close(channel[1]);
  if (failure != 0) {
    FProcess = 0;
    FProblem = failure == ENOENT ? "Xvfb is not installed (Debian package xvfb)" : std::strerror(failure);
  } else {
    const std::string number = ReadDisplayNumber(channel[0]);
    if (number.empty()) {
      // FProcess stays set, so the destructor still ends this child although Running() is false.
      FProblem = "Xvfb did not report a display";
    } else {
      FDisplayName = ":" + number;
    }
  }
  close(channel[0]);
}

TXvfbServer::~TXvfbServer() {
  if (FProcess <= 0) return;
  kill(FProcess, SIGTERM);
  waitpid(FProcess, nullptr, 0);
}

void TXvfbServer::Kill() {
  if (FProcess <= 0) return;
  kill(FProcess, SIGKILL);
  waitpid(FProcess, nullptr, 0);
  // The child is reaped and its number may be reused, so the destructor must not signal it again.
  FProcess = 0;
}
