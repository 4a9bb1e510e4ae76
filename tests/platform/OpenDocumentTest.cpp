// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a web address: a stand-in xdg-open early on PATH records what it
// was given, so the test sees the exact argument vector.
#include "platform/Qor_OpenDocument.h"
#include "tests/support/StandInOpener.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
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
  TStandInOpener FOpener;
};

TEST_F(TOpenDocumentTest, OpenerReceivesTheAddressAsOneUntouchedArgument) {
  // A shell would split, expand or run parts of this.
  const std::string address = "https://example.org/a b?c=1&d=$(touch pwned);e='f'`g`";
  EXPECT_TRUE(OpenDocument(address));
  EXPECT_EQ(FOpener.WaitForRecord(), "1\n" + address + "\n");
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_EQ(ZombieChildren(), 0) << "the launcher was reaped and the opener is not our child";
}

TEST_F(TOpenDocumentTest, AddressesThatAreNoAddressAreRefused) {
  for (const std::string address : {"", "--help", "-x"}) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(OpenDocument(address));
  }
  // Nothing to wait for but time: longer than the stand-in takes to start
  // and record (the tests above see it within a few milliseconds).
  constexpr auto Patience = std::chrono::milliseconds(100);
  std::this_thread::sleep_for(Patience);
  EXPECT_FALSE(FOpener.Ran()) << "no opener started within " << Patience.count() << " ms";
}

}  // namespace
