// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/TuneSearch.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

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

// The coarse scan, then the golden section around its best point.
void ScanAndRefine(const SearchRange& Range, MemoisedScore& Score) {
  ScanCoarsely(Range, Score);
  const int64_t Centre = Score.Best().Best;
  RefineGolden(std::max(Range.First, Centre - Range.Stride), std::min(Range.Last, Centre + Range.Stride), Score);
}

// Steps the golden section scores on a bracket this wide: two in the first
// round, one in each further, then the narrowest bracket point by point.
int64_t GoldenEvaluations(int64_t Bracket) {
  const double Rounds = Bracket > kNarrowest
                            ? std::ceil(std::log(static_cast<double>(Bracket) / kNarrowest) / std::log(1.0 / kKept))
                            : 0.0;
  return static_cast<int64_t>(Rounds) + 1 + kNarrowest + 1;
}

// Whether the best step so far lies within the bracket and off its inner
// edges: on one, the minimum may lie beyond it.
bool HoldsMinimum(const SearchRange& Range, const std::pair<int64_t, int64_t>& Bracket, const MemoisedScore& Score) {
  const int64_t Best = Score.Best().Best;
  const auto [Low, High] = Bracket;
  return (Best > Low || (Best == Low && Low == Range.First)) && (Best < High || (Best == High && High == Range.Last));
}

}  // namespace

SearchResult FindLowest(const SearchRange& Range, const std::function<double(int64_t Step)>& Score,
                        std::span<const int64_t> Seeds) {
  MemoisedScore Scores(Score);
  std::vector<std::pair<int64_t, int64_t>> Brackets;
  for (const int64_t Seed : Seeds) {
    const int64_t Centre = std::clamp(Seed, Range.First, Range.Last);
    Brackets.emplace_back(std::max(Range.First, Centre - Range.Stride), std::min(Range.Last, Centre + Range.Stride));
    RefineGolden(Brackets.back().first, Brackets.back().second, Scores);
  }
  if (Brackets.empty() || !std::ranges::any_of(Brackets, [&](const auto& Bracket) { return HoldsMinimum(Range, Bracket, Scores); }))
    ScanAndRefine(Range, Scores);
  return Scores.Best();
}

int ExpectedEvaluations(const SearchRange& Range, std::size_t Seeds) {
  const int64_t Span = Range.Last - Range.First;
  const int64_t Bracket = 2 * std::min(Span, Range.Stride);
  if (Seeds > 0) return static_cast<int>(static_cast<int64_t>(Seeds) * GoldenEvaluations(Bracket));
  return static_cast<int>(Span / Range.Stride + 2 + GoldenEvaluations(Bracket));
}
