// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "common/Qor_Exception.h"

// Checks that printf-style formatting fills in numbers and strings, and that an exception returns
// its message unchanged through what().
TEST(Exception, FormatsItsMessage) {
  EXPECT_EQ(FormatText("Index out of bounds (%d)", 7), "Index out of bounds (7)");
  EXPECT_EQ(FormatText("%s", ""), "");
  const Exception error(FormatText("Resource %s not found", "TFOO"));
  EXPECT_STREQ(error.what(), "Resource TFOO not found");
}
