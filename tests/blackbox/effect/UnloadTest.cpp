// SPDX-License-Identifier: GPL-3.0-or-later
// Hosts that rescan their plug-ins load and unload each library again and
// again: a cycle of load, instantiate, close and unload leaves nothing on the
// heap, the library's own C++ runtime included. A program of its own, so that
// no other test keeps the libraries loaded.
#include <gtest/gtest.h>

#include "tests/support/CaseName.h"
#include "tests/support/MallocCounter.h"
#include "tests/support/PhaseBuilds.h"
#include "host/Qor_PluginInstance.h"

namespace {

using namespace QorHost;

void LoadInstantiateAndUnload(const TPhaseBuild& Build) {
  const PluginLibrary Library(Build.Path);
  RecordingHost Host;
  PluginInstance Plugin(Library, Host);
  Plugin.Open();
}

class Unload : public testing::TestWithParam<TPhaseBuild> {};

TEST_P(Unload, LeavesNothingOnTheHeap) {
  // The first cycles fill the C library's own caches (the loader's, the locale's).
  constexpr int kWarmUpCycles = 3, kCycles = 20;
  for (int Cycle = 0; Cycle < kWarmUpCycles; ++Cycle) LoadInstantiateAndUnload(GetParam());
  ASSERT_FALSE(PluginLibrary::IsLoaded(GetParam().Path));
  const long long Before = TMallocCounter::LiveBytes();
  for (int Cycle = 0; Cycle < kCycles; ++Cycle) LoadInstantiateAndUnload(GetParam());
  EXPECT_EQ(TMallocCounter::LiveBytes() - Before, 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, Unload, testing::ValuesIn(kBothBuilds), CaseName);

}  // namespace
