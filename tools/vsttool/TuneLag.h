// SPDX-License-Identifier: GPL-3.0-or-later
// How far a reference lies from a track in time, and by what angle it is
// turned against it: the cross-correlation of the two analytic signals. Its
// magnitude at a lag is the best correlation a phase rotation of the track
// reaches there, so it peaks at the lag whatever the turn; its argument at
// the peak is the turn.
#pragma once

#include <cstdint>

#include "tools/vsttool/TuneObjectives.h"

// A peak at least this far above any other tells its lag clearly.
inline constexpr double kClearPeakRatio = 1.02;

struct CorrelationPeak {
  // Frames the reference is later than the track (earlier when negative).
  double Lag;
  // The magnitude, normalised: 0 to 1.
  double Correlation;
};

struct LagEstimate {
  // The highest peak, its lag refined between the samples.
  CorrelationPeak Best;
  // The whole-sample lag of that peak, and the angle in degrees (-180 to
  // 180) by which the track, moved by it, is to be turned to match.
  int64_t WholeLag;
  double AngleDegrees;
  // The highest correlation beyond the best peak's lobe (where it stays
  // near the peak), or at a window edge the lobe reaches; 0 at lag 0 in a
  // window of one lag.
  CorrelationPeak Runner;
  // The best lag lies on the edge of the window: the true one may lie beyond.
  bool AtEdge;

  bool Clear() const { return Best.Correlation >= kClearPeakRatio * Runner.Correlation; }
};

// Over the lags from -MaxLag to MaxLag frames, on the frames both stretches
// have, channels paired as Compare pairs them. Silence correlates 0.
LagEstimate EstimateLag(const AudioStretch& Track, const AudioStretch& Reference, int64_t MaxLag);
