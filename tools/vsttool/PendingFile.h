// SPDX-License-Identifier: GPL-3.0-or-later
// An output written under a temporary name in its own folder and renamed to
// its final name only when complete: a failure never leaves a partial file
// that looks finished (and never destroys an older file of that name).
#pragma once

#include <filesystem>

class PendingFile {
 public:
  explicit PendingFile(std::filesystem::path Target);
  // Removes the temporary file unless it was committed.
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  const std::filesystem::path& TemporaryPath() const { return FTemporary; }
  const std::filesystem::path& Target() const { return FTarget; }
  // Renames the temporary file to the target; raises std::filesystem::filesystem_error.
  void Commit();

 private:
  std::filesystem::path FTarget;
  std::filesystem::path FTemporary;
  bool FCommitted = false;
};
