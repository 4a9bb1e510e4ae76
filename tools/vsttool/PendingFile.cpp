// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/PendingFile.h"

#include <random>
#include <string>

namespace {

// A name beside the target that no other run picks.
std::filesystem::path TemporaryName(const std::filesystem::path& Target) {
  std::random_device Entropy;
  const auto Suffix = std::to_string(std::uniform_int_distribution<unsigned long long>()(Entropy));
  // Hidden, and appended piece by piece (one concatenation trips a false g++ 12 warning).
  std::string Name = ".";
  Name += Target.filename().string();
  Name += ".partial-";
  Name += Suffix;
  return std::filesystem::path(Target).replace_filename(Name);
}

}  // namespace

PendingFile::PendingFile(std::filesystem::path Target) : FTarget(std::move(Target)), FTemporary(TemporaryName(FTarget)) {}

PendingFile::~PendingFile() {
  if (FCommitted) return;
  std::error_code Ignored;
  std::filesystem::remove(FTemporary, Ignored);
}

void PendingFile::Commit() {
  std::filesystem::rename(FTemporary, FTarget);
  FCommitted = true;
}
