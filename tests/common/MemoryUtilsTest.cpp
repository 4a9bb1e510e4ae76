// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>

#include "common/Qor_MemoryUtils.h"

// Checks what the aligned buffer promises: storage on the required boundary with zeroed elements,
// a same-size resize that clears without reallocating, and a move that empties its source.
TEST(AlignedArray, IsAlignedAndZeroedForEverySize) {
  for (std::size_t count : {1u, 3u, 64u, 1000u}) {
    TAlignedArray<float> buffer(count);
    ASSERT_EQ(buffer.Count(), count);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.Data()) % QorBufferAlignment, 0u);
    for (float value : buffer) EXPECT_EQ(value, 0.0f);
  }
}

TEST(AlignedArray, ResizeToSameCountClearsAndKeepsStorage) {
  TAlignedArray<double> buffer(16);
  buffer[3] = 1.5;
  // The address is saved because the resize must clear in place, so that pointers into the buffer
  // stay valid.
  const double* storage = buffer.Data();
  buffer.Resize(16);
  EXPECT_EQ(buffer.Data(), storage);
  EXPECT_EQ(buffer[3], 0.0);
}

TEST(AlignedArray, MoveLeavesSourceEmpty) {
  TAlignedArray<int> source(4);
  TAlignedArray<int> target(std::move(source));
  EXPECT_TRUE(source.Empty());
  EXPECT_EQ(target.Count(), 4u);
  TAlignedArray<int> none(0);
  EXPECT_EQ(none.Data(), nullptr);
}
