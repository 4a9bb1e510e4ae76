// SPDX-License-Identifier: GPL-3.0-or-later
// A sound file read as if moved in time, its length kept: moved later, it
// starts with silence and its last frames fall away; moved earlier, its
// first frames fall away and it ends early (the render loop pads silence).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/vsttool/SoundFile.h"

class MovedInput {
 public:
  // Keeps a reference to File. Shift: frames later, earlier when negative.
  MovedInput(SoundFile& File, int64_t Shift);

  // As SoundFile::Read.
  int64_t Read(std::vector<float>& Interleaved, int64_t Frames);

 private:
  SoundFile& FFile;
  // Silent frames still to come, and frames still to skip.
  int64_t FSilence, FSkip;
  // Frames still to come before a file moved later ends.
  int64_t FLeft;
  std::vector<float> FPiece;
};
