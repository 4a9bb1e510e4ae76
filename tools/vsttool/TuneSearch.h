// SPDX-License-Identifier: GPL-3.0-or-later
// The lowest score over a range of whole steps: a coarse scan, then a
// golden-section refinement around its best point down to single steps.
#pragma once

#include <cstdint>
#include <functional>

struct SearchRange {
  int64_t First;
  int64_t Last;
  // Steps between two points of the coarse scan (the last point is scanned too).
  int64_t Stride;
};

struct SearchResult {
  int64_t Best;
  double Score;
  // Distinct steps scored.
  int Evaluations;
};

// Scores each step at most once; on equal scores the lower step wins.
SearchResult FindLowest(const SearchRange& Range, const std::function<double(int64_t Step)>& Score);

// About how many steps FindLowest scores over the range (for a progress bar).
int ExpectedEvaluations(const SearchRange& Range);
