// SPDX-License-Identifier: GPL-3.0-or-later
// What the built libraries show the dynamic linker.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "platform/Qor_Process.h"
#include "tests/support/PluginPaths.h"
#include "tests/support/SkipOnWindows.h"

namespace {

constexpr const char* kElfOnly = "ELF symbol tables; the DLLs' export and import tables are checked by WindowsDllTables";

// A host finds the entry points; nothing else of ours may clash with the host's own symbols.
TEST(PluginExports, OnlyTheTwoEntryPoints) {
  QOR_SKIP_ON_WINDOWS(kElfOnly);
  for (const char* path : {kStereoPlugin, kMonoPlugin, kProbePlugin}) {
    const TProcessResult result = RunProcess({"nm", "-D", "--defined-only", path});
    ASSERT_EQ(result.ExitCode, 0) << result.Output;
    std::istringstream lines(result.Output);
    std::set<std::string> names;
    for (std::string address, type, name; lines >> address >> type >> name;) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"VSTPluginMain", "main"})) << path;
  }
}

// Each plug-in carries its own FFTW: a host's FFTW (one planner per process)
// and ours must never be the same library or resolve each other's symbols.
TEST(PluginExports, NoFftwCrossesTheLibraryBoundary) {
  QOR_SKIP_ON_WINDOWS(kElfOnly);
  for (const char* path : {kStereoPlugin, kMonoPlugin}) {
    const TProcessResult needed = RunProcess({"readelf", "-d", path});
    ASSERT_EQ(needed.ExitCode, 0) << needed.Output;
    EXPECT_EQ(needed.Output.find("fftw"), std::string::npos) << path << "\n" << needed.Output;
    const TProcessResult symbols = RunProcess({"nm", "-D", path});
    ASSERT_EQ(symbols.ExitCode, 0) << symbols.Output;
    EXPECT_EQ(symbols.Output.find("fftw"), std::string::npos) << path << "\n" << symbols.Output;
  }
}

}  // namespace
