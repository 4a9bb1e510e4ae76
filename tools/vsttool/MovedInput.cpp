// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/MovedInput.h"

#include <algorithm>
#include <limits>

// Turns a shift into counts that Read uses up: silence to give, frames to skip and frames left.
// With 10 frames, a shift of 3 gives 3 silent frames and the file's first 7; a shift of -3 skips 3
// and reads on to the file's end.
MovedInput::MovedInput(SoundFile& File, int64_t Shift)
    : FFile(File),
      FSilence(std::max<int64_t>(Shift, 0)),
      FSkip(std::max<int64_t>(-Shift, 0)),
      FLeft(Shift > 0 ? File.Frames() : std::numeric_limits<int64_t>::max()) {}

int64_t MovedInput::Read(std::vector<float>& Interleaved, int64_t Frames) {
  // A read may return less than asked, hence the loop; one that returns nothing ends the skipping,
  // so a shift beyond the file's end cannot loop forever.
  while (FSkip > 0) {
    const int64_t Skipped = FFile.Read(FPiece, std::min(FSkip, Frames));
    FSkip = Skipped > 0 ? FSkip - Skipped : 0;
  }
  const int Channels = FFile.Channels();
  const int64_t Wanted = std::min(Frames, FLeft);
  const int64_t Silent = std::min(Wanted, FSilence);
  // Sized for all Frames and zeroed, so both the leading silence and whatever a short read leaves
  // are already silent.
  Interleaved.assign(static_cast<std::size_t>(Frames * Channels), 0.0f);
  const int64_t Read = Wanted > Silent ? FFile.Read(FPiece, Wanted - Silent) : 0;
  std::copy_n(FPiece.begin(), Read * Channels, Interleaved.begin() + Silent * Channels);
  FSilence -= Silent;
  FLeft -= Silent + Read;
  return Silent + Read;
}
