// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/PendingFile.h"

#include <random>
#include <stdexcept>
#include <string>

namespace {

// A name beside the target that no other run picks.
std::filesystem::path TemporaryName(const std::filesystem::path& Target) {
  std::random_device Entropy;
  const auto Suffix = std::to_string(std::uniform_int_distribution<unsigned long long>()(Entropy));
  // Hidden, and appended piece by piece (one concatenation trips a false g++ 12 warning).
  std::filesystem::path Name = ".";
  Name += Target.filename();
  Name += ".partial-";
  Name += Suffix;
  return std::filesystem::path(Target).replace_filename(Name);
}

// Devices and pipes are written in place: renaming a file over them would
// replace /dev/null for every program on the machine.
bool WrittenInPlace(const std::filesystem::path& Target) {
  std::error_code Missing;
  const auto Status = std::filesystem::status(Target, Missing);
  return std::filesystem::exists(Status) && !std::filesystem::is_regular_file(Status);
}

}  // namespace

PendingFile::PendingFile(std::filesystem::path Target)
    : FTarget(std::move(Target)), FTemporary(WrittenInPlace(FTarget) ? FTarget : TemporaryName(FTarget)),
      FCommitted(FTemporary == FTarget) {
  std::error_code Missing;
  if (std::filesystem::is_directory(FTarget, Missing))
    throw std::invalid_argument(FTarget.string() + " is a folder: name a file to write");
}

PendingFile::~PendingFile() {
  if (FCommitted) return;
  std::error_code Ignored;
  std::filesystem::remove(FTemporary, Ignored);
}

void PendingFile::Commit() {
  if (FCommitted) return;
  std::filesystem::rename(FTemporary, FTarget);
  FCommitted = true;
}
