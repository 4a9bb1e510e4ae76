// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/TuneGrid.h"

#include <algorithm>
#include <cmath>

namespace {

using QorHost::VstParameterProperties;

// Steps across the range when the plug-in names none (0.01 % of the range).
constexpr int64_t kUndescribedSteps = 10000;
// No finer than single precision tells apart near 1.
constexpr int64_t kFinestSteps = 1 << 22;
// The coarse scan looks at no more than this many intervals.
constexpr int64_t kMostCoarseIntervals = 48;
// Where the properties name no large step: the tightest grid the scan allows.
constexpr int64_t kNoLargeStep = 1;
// Values within this fraction of a step count as on it.
constexpr double kOnStep = 1e-6;

bool Has(const VstParameterProperties& Properties, int32_t Flag) { return (Properties.flags & Flag) != 0; }

// Steps across the range and steps per large step.
struct StepCounts {
  int64_t Steps;
  int64_t LargeStride;
};

std::optional<StepCounts> IntegerSteps(const VstParameterProperties& Properties) {
  if (!Has(Properties, QorHost::kVstParameterUsesIntStep) || !Has(Properties, QorHost::kVstParameterUsesIntegerMinMax))
    return std::nullopt;
  const int64_t Range = int64_t{Properties.maxInteger} - Properties.minInteger;
  if (Range <= 0 || Properties.stepInteger <= 0) return std::nullopt;
  return StepCounts{std::max<int64_t>(1, Range / Properties.stepInteger),
                    std::max<int64_t>(1, Properties.largeStepInteger / Properties.stepInteger)};
}

std::optional<StepCounts> FloatSteps(const VstParameterProperties& Properties) {
  if (!Has(Properties, QorHost::kVstParameterUsesFloatStep)) return std::nullopt;
  double Smallest = 1.0, Largest = 0.0;
  // A step of the whole range or more is no step (some plug-ins report steps in their own units).
  for (const float Step : {Properties.stepFloat, Properties.smallStepFloat, Properties.largeStepFloat})
    if (Step > 0.0f && Step < 1.0f) {
      Smallest = std::min<double>(Smallest, Step);
      Largest = std::max<double>(Largest, Step);
    }
  if (Largest <= 0.0) return std::nullopt;
  const auto Steps = static_cast<int64_t>(std::llround(1.0 / Smallest));
  return StepCounts{std::clamp<int64_t>(Steps, 1, kFinestSteps), std::max<int64_t>(1, std::llround(Largest / Smallest))};
}

StepCounts CountSteps(const std::optional<VstParameterProperties>& Properties) {
  if (Properties) {
    if (Has(*Properties, QorHost::kVstParameterIsSwitch)) return {1, 1};
    if (const auto Integer = IntegerSteps(*Properties)) return *Integer;
    if (const auto Float = FloatSteps(*Properties)) return *Float;
  }
  return {kUndescribedSteps, kNoLargeStep};
}

}  // namespace

int64_t TuneGrid::StepAtOrAbove(float Value) const {
  return std::clamp<int64_t>(static_cast<int64_t>(std::ceil(double(Value) * double(Steps) - kOnStep)), 0, Steps);
}

int64_t TuneGrid::StepAtOrBelow(float Value) const {
  return std::clamp<int64_t>(static_cast<int64_t>(std::floor(double(Value) * double(Steps) + kOnStep)), 0, Steps);
}

TuneGrid GridFor(const std::optional<VstParameterProperties>& Properties) {
  const StepCounts Counts = CountSteps(Properties);
  // Whole large steps, as few as keep the scan within its length.
  const int64_t LargeSteps = Counts.Steps / Counts.LargeStride;
  const int64_t Multiple = std::max<int64_t>(1, (LargeSteps + kMostCoarseIntervals - 1) / kMostCoarseIntervals);
  return {Counts.Steps, std::min(Counts.Steps, Counts.LargeStride * Multiple)};
}
