// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a web address: a stand-in xdg-open early on PATH records what it
// was given, so the test sees the exact argument vector.
#include "Qor_OpenDocument.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Our children that have ended but were not reaped.
int ZombieChildren() {
  int zombies = 0;
  const std::string parent = std::to_string(getpid());
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (name) state ppid ...; the name may hold spaces, so read after its ')'.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string state, parentId;
    fields >> state >> parentId;
    if (state == "Z" && parentId == parent) ++zombies;
  }
  return zombies;
}

class TOpenDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qor-opener-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    FDirectory = pattern;
    FRecord = FDirectory / "arguments";
    const fs::path opener = FDirectory / "xdg-open";
    // Writes the count and then each argument on a line of its own, then
    // renames, so a reader never sees half a record.
    std::ofstream(opener) << "#!/bin/sh\n"
                          << "printf '%s\\n' \"$#\" \"$@\" > '" << FRecord.string() << ".part'\n"
                          << "mv '" << FRecord.string() << ".part' '" << FRecord.string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    FOriginalPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (FDirectory.string() + ":" + FOriginalPath).c_str(), 1);
  }

  void TearDown() override {
    setenv("PATH", FOriginalPath.c_str(), 1);
    fs::remove_all(FDirectory);
  }

  // The opener runs detached from us: wait for its record.
  std::string WaitForRecord() {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(5);
    while (!fs::exists(FRecord) && steady_clock::now() < deadline) std::this_thread::sleep_for(milliseconds(5));
    std::ifstream record(FRecord);
    return {std::istreambuf_iterator<char>(record), std::istreambuf_iterator<char>()};
  }

  fs::path FDirectory;
  fs::path FRecord;
  std::string FOriginalPath;
};

TEST_F(TOpenDocumentTest, OpenerReceivesTheAddressAsOneUntouchedArgument) {
  // A shell would split, expand or run parts of this.
  const std::string address = "https://example.org/a b?c=1&d=$(touch pwned);e='f'`g`";
  EXPECT_TRUE(OpenDocument(address));
  EXPECT_EQ(WaitForRecord(), "1\n" + address + "\n");
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_EQ(ZombieChildren(), 0) << "the launcher was reaped and the opener is not our child";
}

TEST_F(TOpenDocumentTest, AddressesThatAreNoAddressAreRefused) {
  for (const std::string address : {"", "--help", "-x"}) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(OpenDocument(address));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(FRecord)) << "nothing was started";
}

}  // namespace
