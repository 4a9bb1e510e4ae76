// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/StandInOpener.h"

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

TStandInOpener::TStandInOpener() {
  char pattern[] = "/tmp/qor-opener-XXXXXX";
  // mkdtemp fills in the X's inside pattern itself, so it has to be a writable array.
  if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a directory for the stand-in opener");
  FDirectory = pattern;
  FRecord = FDirectory / "arguments";
  const fs::path opener = FDirectory / "xdg-open";
  // Writes the record under another name, then renames, so a reader never sees half of it.
  std::ofstream(opener) << "#!/bin/sh\n"
                        << "printf '%s\\n' \"$#\" \"$@\" > '" << FRecord.string() << ".part'\n"
                        << "mv '" << FRecord.string() << ".part' '" << FRecord.string() << "'\n";
  // The temporary stream closed the script at the end of its statement; a file still open for
  // writing could not be executed.
  fs::permissions(opener, fs::perms::owner_all);
  FOriginalPath = getenv("PATH") ? getenv("PATH") : "";
  // Coming first makes a lookup of xdg-open find the script; the rest of PATH stays because the
  // script needs mv.
  setenv("PATH", (FDirectory.string() + ":" + FOriginalPath).c_str(), 1);
}

TStandInOpener::~TStandInOpener() {
  setenv("PATH", FOriginalPath.c_str(), 1);
  std::error_code ignored;
  // With an error code, a failed removal does not throw out of the destructor.
  fs::remove_all(FDirectory, ignored);
}

std::string TStandInOpener::WaitForRecord() const {
  using namespace std::chrono;
  // After five seconds without a record the read below finds no file and gives an empty string.
  const auto deadline = steady_clock::now() + seconds(5);
  while (!Ran() && steady_clock::now() < deadline) std::this_thread::sleep_for(milliseconds(5));
  std::ifstream record(FRecord);
  return {std::istreambuf_iterator<char>(record), std::istreambuf_iterator<char>()};
}
