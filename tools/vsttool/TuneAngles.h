// SPDX-License-Identifier: GPL-3.0-or-later
// A parameter that shows an angle, read at the coarse steps of a range: it
// places an angle on the parameter's steps (the search starts where the
// correlation's angle lies) and tells whether the range's two ends are one
// setting, a full turn apart.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/vsttool/TuneSearch.h"

class AngleSteps {
 public:
  // None unless every coarse step of the range shows degrees ("123.5°",
  // "-90 deg"), rising or falling throughout.
  static std::optional<AngleSteps> Read(const SearchRange& Range, const std::function<std::string(int64_t Step)>& TextAt);

  // The steps that show Degrees or an angle whole turns from it,
  // interpolated between the coarse steps; none where the range shows none.
  std::vector<int64_t> StepsShowing(double Degrees) const;
  // Whether the range's ends show angles a full turn apart.
  bool EndsMeet() const;

 private:
  explicit AngleSteps(std::vector<std::pair<int64_t, double>> Points) : FPoints(std::move(Points)) {}

  // Steps and the angles they show, in the order of the steps.
  std::vector<std::pair<int64_t, double>> FPoints;
};

// The angle a text shows in degrees: a number, then "°" or "deg".
std::optional<double> ShownDegrees(std::string_view Text);
