// SPDX-License-Identifier: GPL-3.0-or-later
// What vsttool tune does: finds the value of one plug-in parameter for which
// the processed input lines up best with a reference (least energy in their
// difference: for a plug-in that keeps the level, the most energy in their
// sum and the highest correlation), or has the lowest peak (sample or true
// peak) or crest factor. Each value tried is a render of the input's loudest excerpt.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/vsttool/ParameterOptions.h"

enum class TuneGoal { AlignTo, LowestPeak, LowestCrest };

inline constexpr double kDefaultExcerptSeconds = 30.0;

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
};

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

struct TuneOutcome {
  std::string PluginName, ParameterName;
  // The best value as the plug-in shows it, and normalised.
  std::string ValueText;
  float Value;
  int Evaluations;
  // The input as it is, and rendered at the best value.
  GoalReading Before, After;
  int SampleRate;
  int64_t ExcerptFirst, ExcerptFrames;
  bool WholeFile;
  std::vector<std::string> Warnings;
};

// Draws a progress bar on Progress when that is a terminal. Raises
// std::invalid_argument for a job that cannot run (files that do not go
// together, an empty range), SoundFileError and QorHost::PluginError.
TuneOutcome Tune(const TuneJob& Job, std::ostream& Progress);
