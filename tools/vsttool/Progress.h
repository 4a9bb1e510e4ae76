// SPDX-License-Identifier: GPL-3.0-or-later
// A progress bar on standard error, drawn only when that is a terminal.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

class ProgressBar {
 public:
  ProgressBar(std::ostream& Out, std::string Label, int64_t Total);
  // Clears the bar's line.
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Update(int64_t Done);

 private:
  std::ostream& FOut;
  std::string FLabel;
  int64_t FTotal;
  bool FShown;
  int FDrawnPercent = -1;
};
