// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Qor_FileDescriptor.h"

#include <fcntl.h>
#include <unistd.h>

namespace {
// Maps the access modes to POSIX open flags and to the standard descriptors; opened files are
// closed on exec.
constexpr mode_t kNewFileMode = 0666;  // less the user's umask
}  // namespace

int OpenFileDescriptor(const std::string& Path, TFileAccess Access) noexcept {
  if (Access == TFileAccess::Read) return open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  return open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
}

int StandardStreamDescriptor(TFileAccess Access) noexcept {
  return Access == TFileAccess::Read ? STDIN_FILENO : STDOUT_FILENO;
}

// Moving by 0 from the current position changes nothing, yet fails on a pipe.
bool IsSeekable(int Descriptor) noexcept { return lseek(Descriptor, 0, SEEK_CUR) != -1; }
