// SPDX-License-Identifier: GPL-3.0-or-later
// xdg-open through posix_spawnp with an argument vector: no shell ever reads
// the address. setsid --fork puts the opener in a session of its own and
// leaves at once, so the opener is not our child: nothing is left to reap
// later, even when it runs as long as the browser it starts.
#include "platform/Qor_OpenDocument.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool OpenDocument(const std::string& Address) noexcept {
  if (Address.empty() || Address.front() == '-') return false;
  char launcher[] = "setsid";
  char forkOption[] = "--fork";
  char endOfOptions[] = "--";
  char opener[] = "xdg-open";
  std::string address = Address;
  char* arguments[] = {launcher, forkOption, endOfOptions, opener, address.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, launcher, nullptr, nullptr, arguments, environ) != 0) return false;
  int status = 0;
  pid_t reaped = 0;
  do {
    reaped = waitpid(child, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  return reaped == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
