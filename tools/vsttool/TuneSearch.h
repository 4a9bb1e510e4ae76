// SPDX-License-Identifier: GPL-3.0-or-later
// The lowest score over a range of whole steps: a coarse scan, then a
// golden-section refinement around its best point down to single steps; or,
// where the minimum is known to lie near some steps, the refinement alone.
#pragma once

#include <cstdint>
#include <cstddef>
#include <functional>
#include <span>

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

// Scores each step at most once; on equal scores the lower step wins. With
// Seeds, steps near which the minimum is expected, the golden section first
// narrows a stride either side of each; the coarse scan follows only when
// the best of them lies on an inner edge of its bracket (a seed was off).
SearchResult FindLowest(const SearchRange& Range, const std::function<double(int64_t Step)>& Score,
                        std::span<const int64_t> Seeds = {});

// About how many steps FindLowest scores over the range with that many seeds
// (for a progress bar).
int ExpectedEvaluations(const SearchRange& Range, std::size_t Seeds = 0);
