// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Qor_Process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

// Spawns a program with its output directed into a pipe, reads the pipe to its end, then collects
// the exit code. TDescriptor owns both pipe ends, so early returns close them too. The order of
// closing, reading and waiting matters.
extern char** environ;

namespace {

constexpr std::size_t kReadChunk = 4096;

// Closes a descriptor once, whichever way the function is left.
class TDescriptor {
 public:
  explicit TDescriptor(int descriptor = -1) : FDescriptor(descriptor) {}
  ~TDescriptor() { Close(); }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return FDescriptor; }
  void Close() {
    if (FDescriptor >= 0) close(FDescriptor);
    // The reset keeps the destructor from closing the number again, which may by then belong to
    // another file.
    FDescriptor = -1;
  }

 private:
  int FDescriptor;
};

}  // namespace

TProcessResult RunProcess(const std::vector<std::string>& arguments) {
  TProcessResult result{-1, {}};
  if (arguments.empty()) return result;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return result;
  TDescriptor readEnd(pipeEnds[0]), writeEnd(pipeEnds[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, readEnd.Get());
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held a write end, read would never report the end of the output.
  writeEnd.Close();
  if (spawned != 0) return result;

  std::array<char, kReadChunk> chunk;
  for (;;) {
    const ssize_t count = read(readEnd.Get(), chunk.data(), chunk.size());
    if (count > 0) result.Output.append(chunk.data(), static_cast<std::size_t>(count));
    else if (count == 0 || errno != EINTR) break;
  }
  int status = 0;
  // The wait comes after the reading because a child blocked on a full pipe could not exit.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by a signal keeps the -1 set at the start.
  if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  return result;
}
