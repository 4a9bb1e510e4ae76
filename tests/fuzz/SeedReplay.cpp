// SPDX-License-Identifier: GPL-3.0-or-later
// Replays a fuzz target's committed seeds, among them every input that once
// failed, as an ordinary test.
#include "tests/fuzz/FuzzReplay.h"

namespace {

TEST(FuzzSeedReplay, SeedsPass) { EXPECT_GT(ReplayDirectory(QOR_FUZZ_SEEDS_DIR), 0); }

}  // namespace
