// SPDX-License-Identifier: GPL-3.0-or-later
// White noise in [-1, 1) for tests and benchmarks: a seed gives the same
// signal on every run, so a failure can be repeated.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

template <class T = float>
std::vector<T> RandomSignal(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<T> value(T(-1), T(1));
  std::vector<T> signal(count);
  for (T& sample : signal) sample = value(generator);
  return signal;
}
