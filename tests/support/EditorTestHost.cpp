// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/EditorTestHost.h"

namespace {

constexpr unsigned ChannelMaximum = 255;

}  // namespace

unsigned TImageChannel::Level(unsigned long Pixel) const {
  const unsigned long maximum = (1ul << Bits) - 1;
  // Half of maximum is added to round to nearest: a five-bit 16 becomes (4080 + 15) / 31 = 132.
  return static_cast<unsigned>((((Pixel & Mask) >> Shift) * ChannelMaximum + maximum / 2) / maximum);
}

unsigned TImageChannel::Tolerance() const {
  if (Bits >= 8) return 0;
  const unsigned step = ChannelMaximum / ((1u << Bits) - 1);
  // Five bits give step 8 and tolerance 5; six bits give 4 and 3.
  return (step + 1) / 2 + 1;
}
