// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the fuzz target's seeds and every input it found that once failed.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int ReplayDirectory(const std::filesystem::path& directory) {
  int count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    if (!entry.is_regular_file() || entry.path().filename() == "README") continue;
    std::ifstream file(entry.path(), std::ios_base::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
    ++count;
  }
  return count;
}

TEST(PngFuzzReplay, SeedsAndFixturesPass) {
  EXPECT_GT(ReplayDirectory(std::filesystem::path(QOR_TESTDATA_DIR) / "pngsuite"), 50);
  ReplayDirectory(QOR_FUZZ_FIXTURES_DIR);
}

}  // namespace
