// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/TuneAngles.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Turns the texts a parameter shows into angles and maps angles back to steps. Read has
// ShownDegrees parse the text at each coarse step and gives an object only when the angles
// strictly rise or fall. StepsShowing needs that, since it divides by the difference between
// neighbouring angles, and both it and EndsMeet rely on there being at least two points.
constexpr double kFullTurn = 360.0;
// Angles this close count as equal (displays round).
constexpr double kSameAngle = 1e-3;
constexpr std::string_view kSpaces = " \t";
constexpr std::string_view kDegreeUnits[] = {"\xC2\xB0", "deg", "degrees"};

std::string_view Trimmed(std::string_view Text) {
  const auto First = Text.find_first_not_of(kSpaces);
  if (First == std::string_view::npos) return {};
  return Text.substr(First, Text.find_last_not_of(kSpaces) - First + 1);
}

}  // namespace

std::optional<double> ShownDegrees(std::string_view Text) {
  Text = Trimmed(Text);
  // std::from_chars takes a minus sign but no plus sign.
  if (!Text.empty() && Text.front() == '+') Text.remove_prefix(1);
  double Degrees = 0.0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Degrees);
  // std::from_chars also accepts "inf" and "nan", hence the test for a finite value.
  if (Error != std::errc() || !std::isfinite(Degrees)) return std::nullopt;
  const std::string_view Unit = Trimmed(Text.substr(static_cast<std::size_t>(End - Text.data())));
  // The list has no empty unit, so a bare number is not taken for an angle.
  if (std::ranges::find(kDegreeUnits, Unit) == std::end(kDegreeUnits)) return std::nullopt;
  return Degrees;
}

std::optional<AngleSteps> AngleSteps::Read(const SearchRange& Range,
                                           const std::function<std::string(int64_t Step)>& TextAt) {
  std::vector<std::pair<int64_t, double>> Points;
  // The last step is read even when the stride does not divide the range: 0 to 10 by 4 reads 0, 4,
  // 8 and 10. The stride must be positive for the loop to end.
  for (int64_t Step = Range.First;; Step = std::min(Step + Range.Stride, Range.Last)) {
    const std::optional<double> Degrees = ShownDegrees(TextAt(Step));
    if (!Degrees) return std::nullopt;
    Points.emplace_back(Step, *Degrees);
    if (Step == Range.Last) break;
  }
  const auto Rising = [](const auto& Left, const auto& Right) { return Left.second < Right.second; };
  const auto Falling = [](const auto& Left, const auto& Right) { return Left.second > Right.second; };
  // Sorting alone would let equal neighbours pass, so these are looked for separately.
  if (Points.size() < 2 || !(std::ranges::is_sorted(Points, Rising) || std::ranges::is_sorted(Points, Falling)) ||
      std::ranges::adjacent_find(Points, [](const auto& Left, const auto& Right) { return Left.second == Right.second; }) !=
          Points.end())
    return std::nullopt;
  return AngleSteps(std::move(Points));
}

std::vector<int64_t> AngleSteps::StepsShowing(double Degrees) const {
  std::vector<int64_t> Steps;
  for (std::size_t Index = 0; Index + 1 < FPoints.size(); ++Index) {
    const auto [FromStep, FromAngle] = FPoints[Index];
    const auto [ToStep, ToAngle] = FPoints[Index + 1];
    const double Low = std::min(FromAngle, ToAngle), High = std::max(FromAngle, ToAngle);
    // Starts at the lowest angle in the interval that lies whole turns from Degrees. For 270
    // between -180 and 180, the quotient -1.25 rounds up to -1, which gives -90; the next, 270, is
    // above High.
    for (double Angle = Degrees + kFullTurn * std::ceil((Low - Degrees) / kFullTurn); Angle <= High; Angle += kFullTurn) {
      // Falling angles work too, as both differences are then negative: 45 between 90 and 0 gives
      // 0.5.
      const double Fraction = (Angle - FromAngle) / (ToAngle - FromAngle);
      const auto Step = FromStep + static_cast<int64_t>(std::llround(Fraction * static_cast<double>(ToStep - FromStep)));
      // An angle right on a coarse step is found in both intervals that share it, but is listed
      // once.
      if (Steps.empty() || Steps.back() != Step) Steps.push_back(Step);
    }
  }
  return Steps;
}

bool AngleSteps::EndsMeet() const {
  // The outer absolute value allows for rounding, the inner one for direction: 0 to 360 and 180 to
  // -180 both meet, while 0 to 720 does not.
  return std::abs(std::abs(FPoints.back().second - FPoints.front().second) - kFullTurn) < kSameAngle;
}
