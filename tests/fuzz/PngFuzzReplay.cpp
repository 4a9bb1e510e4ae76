// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the fuzz target's seeds and every input it found that once failed.
#include "tests/fuzz/FuzzReplay.h"

namespace {

TEST(PngFuzzReplay, SeedsAndFixturesPass) {
  EXPECT_GT(ReplayDirectory(std::filesystem::path(QOR_TESTDATA_DIR) / "pngsuite"), 50);
  EXPECT_GT(ReplayDirectory(QOR_FUZZ_FIXTURES_DIR), 0);
}

}  // namespace
