// SPDX-License-Identifier: GPL-3.0-or-later
// A parameter value that several host threads read and write: hosts automate
// from their audio thread while their GUI thread reads the values and the
// editor writes them back. One lock-free word, so a reader never sees a torn
// or half-written value and the audio thread never waits.
#pragma once

#include <atomic>

class TSharedFloat {
 public:
  TSharedFloat() = default;
  // Copies, so that containers of values can be sized and copied; each value
  // is copied whole, a container as a whole is not a snapshot.
  TSharedFloat(const TSharedFloat& Source) : FValue(Source.Load()) {}
  TSharedFloat& operator=(const TSharedFloat& Source) {
    Store(Source.Load());
    return *this;
  }

  // Relaxed: each value stands alone, nothing else is published through it.
  float Load() const { return FValue.load(std::memory_order_relaxed); }
  void Store(float Value) { FValue.store(Value, std::memory_order_relaxed); }

 private:
  static_assert(std::atomic<float>::is_always_lock_free);
  std::atomic<float> FValue = 0.0f;
};
