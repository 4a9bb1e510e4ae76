// SPDX-License-Identifier: GPL-3.0-or-later
// A plug-in's frequency response from its impulse response: magnitude,
// phase and group delay, the last two with the reported delay removed.
#pragma once

#include <cstdint>
#include <vector>

class HostedPlugin;

struct ImpulseResponse {
  std::vector<double> Samples;
  double SampleRate;
  // The delay the plug-in reports, taken out of phase and group delay.
  int32_t ReportedDelay;
};

struct ResponsePoint {
  double Frequency;
  double MagnitudeDb;
  // (-180, 180].
  double PhaseDegrees;
  // Beyond the reported delay; NaN where the magnitude vanishes.
  double GroupDelaySamples;
};

// A unit impulse into every input, the first output read for the reported
// delay plus Length samples.
ImpulseResponse MeasureImpulseResponse(HostedPlugin& Plugin, double SampleRate, int32_t Length, int32_t Block);

// The response at one frequency, evaluated exactly (no FFT bin rounding).
ResponsePoint EvaluateResponse(const ImpulseResponse& Response, double Frequency);

// Frequencies from Lowest up to just below Nyquist, PointsPerOctave to the octave.
std::vector<double> LogFrequencies(double Lowest, double SampleRate, int PointsPerOctave);
