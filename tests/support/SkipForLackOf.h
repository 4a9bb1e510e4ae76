// SPDX-License-Identifier: GPL-3.0-or-later
// For tests that need what a machine may lack (a package, a display): where
// it is missing they are skipped with the reason. CI (CI=true) installs and
// provides everything, so there its absence fails the test instead of
// passing as a skip.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

inline bool RunningInCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

#define QOR_SKIP_FOR_LACK_OF(Reason)                                                   \
  do {                                                                                 \
    if (RunningInCi()) GTEST_FAIL() << "CI provides what this test needs: " << (Reason); \
    GTEST_SKIP() << (Reason);                                                          \
  } while (false)
