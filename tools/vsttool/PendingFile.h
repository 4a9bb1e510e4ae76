// SPDX-License-Identifier: GPL-3.0-or-later
// An output written under a temporary name in its own folder and renamed to
// its final name only when complete: a failure never leaves a partial file
// that looks finished (and never destroys an older file of that name). Only
// regular files are replaced so: an existing output that is something else
// (a device such as /dev/null, a pipe) is written directly.
#pragma once

#include <filesystem>

class PendingFile {
 public:
  // Raises std::invalid_argument when Target is a folder.
  explicit PendingFile(std::filesystem::path Target);
  // Removes the temporary file unless it was committed.
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Where to write: the temporary file, or the target itself when it is no regular file.
  const std::filesystem::path& TemporaryPath() const { return FTemporary; }
  const std::filesystem::path& Target() const { return FTarget; }
  // Renames the temporary file to the target; raises std::filesystem::filesystem_error.
  void Commit();

 private:
  std::filesystem::path FTarget;
  std::filesystem::path FTemporary;
  bool FCommitted = false;
};
