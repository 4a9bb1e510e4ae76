// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in xdg-open early on PATH that records the arguments it was given,
// for as long as the object lives.
#pragma once

#include <filesystem>
#include <string>

class TStandInOpener {
 public:
  TStandInOpener();
  ~TStandInOpener();
  TStandInOpener(const TStandInOpener&) = delete;
  TStandInOpener& operator=(const TStandInOpener&) = delete;

  // The opener runs detached from us: waits a while for its record. The
  // record is the argument count, then each argument, one to a line; empty
  // when the opener did not run.
  std::string WaitForRecord() const;
  bool Ran() const { return std::filesystem::exists(FRecord); }

 private:
  std::filesystem::path FDirectory;
  std::filesystem::path FRecord;
  std::string FOriginalPath;
};
