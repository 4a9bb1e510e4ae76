// SPDX-License-Identifier: GPL-3.0-or-later
// What vsttool tune does: finds the value of one plug-in parameter for which
// the processed input lines up best with a reference (least energy in their
// difference: for a plug-in that keeps the level, the most energy in their
// sum and the highest correlation), or has the lowest peak (sample or true
// peak) or crest factor. Each value tried is a render of the input's loudest
// excerpt. Before aligning, the time offset between the tracks is estimated
// and the input moved by it; tracks whose offset cannot be told, or that do
// not belong together, get no value.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "tools/vsttool/ParameterOptions.h"
#include "tools/vsttool/TuneLag.h"

enum class TuneGoal { AlignTo, LowestPeak, LowestCrest };

inline constexpr double kDefaultExcerptSeconds = 30.0;
inline constexpr double kDefaultMaxLagMilliseconds = 20.0;
// Tracks correlating less than this at their best lag and value are not one source.
inline constexpr double kLeastCorrelation = 0.3;

struct TuneJob {
  std::string Plugin, Input;
  std::vector<ParameterSetting> Settings;
  std::string Parameter;
  TuneGoal Goal = TuneGoal::AlignTo;
  // The track to line up with, for TuneGoal::AlignTo.
  std::string Reference;
  // The normalised range searched.
  float From = 0.0f, To = 1.0f;
  // 0 searches on the whole file.
  double ExcerptSeconds = kDefaultExcerptSeconds;
  // Peaks between the samples too (TuneGoal::LowestPeak and LowestCrest).
  bool TruePeak = false;
  // The largest time offset looked for either way (TuneGoal::AlignTo); 0
  // takes the tracks as they lie.
  double MaxLagMilliseconds = kDefaultMaxLagMilliseconds;
};

// Whether tune has a value, and why not.
enum class TuneVerdict { Found, Silent, Unrelated, LagAtEdge, NoClearLag };

// A goal's measure of one stretch.
struct GoalReading {
  // What the search lowers.
  double Score;
  // What the user is shown: correlation, peak in dBFS or crest factor in dB.
  double Shown;
  // Energies of the sum with the reference and of the reference (TuneGoal::AlignTo only).
  double SumEnergy;
  double ReferenceEnergy;
};

// How the input lies against the reference in time (TuneGoal::AlignTo).
struct TuneAlignment {
  LagEstimate Estimate;
  // The lags looked at either way, in frames (0: the tracks as they lie).
  int64_t MaxLag;
  // Frames the input is moved later (earlier when negative) for the search.
  int64_t Shift;
  // The input moved, not rendered.
  GoalReading Moved;
};

struct TuneOutcome {
  TuneVerdict Verdict = TuneVerdict::Found;
  // Why there is no value, for any other verdict.
  std::string Refusal;
  std::string PluginName, ParameterName;
  // The best value as the plug-in shows it, and normalised; the setting
  // that gives it back (its text where the plug-in takes that back exactly).
  std::string ValueText;
  float Value;
  ParameterSetting Setting;
  int Evaluations;
  // The input as it is, and moved and rendered at the best value.
  GoalReading Before, After;
  std::optional<TuneAlignment> Alignment;
  // No value lowers the peak or crest factor below the one the parameter
  // started at (TuneGoal::LowestPeak and LowestCrest): that one is kept.
  bool KeptStart;
  int SampleRate;
  int64_t ExcerptFirst, ExcerptFrames;
  bool WholeFile;
  std::vector<std::string> Warnings;
};

// Draws a progress bar on Progress when that is a terminal. Raises
// std::invalid_argument for a job that cannot run (files that do not go
// together, an empty range), SoundFileError and QorHost::PluginError.
TuneOutcome Tune(const TuneJob& Job, std::ostream& Progress);

// A lag as the messages give it: "88.3 samples (2.00 ms)", without sign.
std::string LagText(double Frames, int SampleRate);
