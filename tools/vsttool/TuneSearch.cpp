// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/TuneSearch.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace {

// The golden section: each step keeps this fraction of the bracket.
constexpr double kKept = 1.0 / std::numbers::phi;
// Brackets this narrow are scored point by point.
constexpr int64_t kNarrowest = 2;

// Remembers the score of each step, since the coarse scan and the golden section meet at the same
// points and a score can cost a whole render. It refers to the caller's function, which must
// outlive it.
class MemoisedScore {
 public:
  explicit MemoisedScore(const std::function<double(int64_t)>& Score) : FScore(Score) {}

  double operator()(int64_t Step) {
    const auto Known = FScores.find(Step);
    return Known != FScores.end() ? Known->second : FScores.emplace(Step, FScore(Step)).first->second;
  }
  // The lowest score so far, the lowest step among equals.
  SearchResult Best() const {
    // The map is ordered by step and min_element returns the first minimum, which gives the lowest
    // step on ties. At least one step must have been scored.
    const auto Lowest = std::ranges::min_element(FScores, {}, [](const auto& Entry) { return Entry.second; });
    return {Lowest->first, Lowest->second, static_cast<int>(FScores.size())};
  }

 private:
  const std::function<double(int64_t)>& FScore;
  std::map<int64_t, double> FScores;
};

void ScanCoarsely(const SearchRange& Range, MemoisedScore& Score) {
  for (int64_t Step = Range.First; Step < Range.Last; Step += Range.Stride) Score(Step);
  // The loop stops short of Last, so that strides which don't divide the range still cover its
  // end: 0 to 100 by 30 scores 0, 30, 60, 90 and 100.
  Score(Range.Last);
}

// Narrows [Low, High] around a minimum, scoring two inner points per round.
void RefineGolden(int64_t Low, int64_t High, MemoisedScore& Score) {
  while (High - Low > kNarrowest) {
    const auto Inset = static_cast<int64_t>(std::llround(static_cast<double>(High - Low) * (1.0 - kKept)));
    int64_t Left = Low + Inset, Right = High - Inset;
    // At a width of 4 the inset rounds to 2 and both points coincide; moving Right to Low + 3
    // keeps them distinct and the bracket shrinking.
    if (Left >= Right) Right = Left + 1;
    if (Score(Left) <= Score(Right))
      High = Right;
    else
      Low = Left;
  }
  for (int64_t Step = Low; Step <= High; ++Step) Score(Step);
}

}  // namespace

SearchResult FindLowest(const SearchRange& Range, const std::function<double(int64_t Step)>& Score) {
  MemoisedScore Scores(Score);
  ScanCoarsely(Range, Scores);
  const int64_t Centre = Scores.Best().Best;
  // The minimum is sought between the coarse neighbours of the best point, which assumes a single
  // dip there.
  RefineGolden(std::max(Range.First, Centre - Range.Stride), std::min(Range.Last, Centre + Range.Stride), Scores);
  return Scores.Best();
}

int ExpectedEvaluations(const SearchRange& Range) {
  const int64_t Span = Range.Last - Range.First;
  const int64_t Coarse = Span / Range.Stride + 2;
  // For 0 to 100 by 30: 5 coarse points, 8 rounds to narrow a bracket of 60 to 2, and 3 final
  // points make 16. Each round counts as one new point, the other being roughly a remembered one.
  const double Bracket = 2.0 * static_cast<double>(std::min(Span, Range.Stride));
  const double Rounds = Bracket > kNarrowest ? std::ceil(std::log(Bracket / kNarrowest) / std::log(1.0 / kKept)) : 0.0;
  return static_cast<int>(Coarse + static_cast<int64_t>(Rounds) + kNarrowest + 1);
}
