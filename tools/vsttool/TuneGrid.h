// SPDX-License-Identifier: GPL-3.0-or-later
// The values tune tries for a parameter: whole steps of the parameter's
// smallest step across the normalised range, and the wider stride of the
// coarse scan, both from the parameter properties the plug-in reports.
#pragma once

#include <cstdint>
#include <optional>

#include "host/Qor_HostAbi.h"

struct TuneGrid {
  // Step k is the normalised value k / Steps, k = 0 to Steps.
  int64_t Steps;
  // Steps between two values of the coarse scan.
  int64_t CoarseStride;

  float Value(int64_t Step) const { return static_cast<float>(static_cast<double>(Step) / static_cast<double>(Steps)); }
  // The first step at or above Value and the last at or below it.
  int64_t StepAtOrAbove(float Value) const;
  int64_t StepAtOrBelow(float Value) const;
};

// A switch has two values; integer steps count over the integer range; float
// steps are the smallest of the three; without properties the range is cut
// into fine steps. The coarse scan takes the large step, widened to whole
// multiples of it so that the scan stays short.
TuneGrid GridFor(const std::optional<QorHost::VstParameterProperties>& Properties);
