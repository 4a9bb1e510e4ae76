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

struct TLibraryExports {
  const char* Path;
  std::set<std::string> Names;
};

// A host finds the two entry points of the format; nothing else of ours may clash with the host's own symbols.
TEST(PluginExports, OnlyTheTwoEntryPoints) {
  QOR_SKIP_ON_WINDOWS(kElfOnly);
  const std::set<std::string> Vst = {"VSTPluginMain", "main"};
  const std::set<std::string> Lv2 = {"lv2_descriptor", "lv2ui_descriptor"};
  const TLibraryExports Libraries[] = {
      {kStereoPlugin, Vst}, {kMonoPlugin, Vst}, {kProbePlugin, Vst},
#ifdef QOR_LV2_STEREO_BINARY
      {QOR_LV2_STEREO_BINARY, Lv2}, {QOR_LV2_MONO_BINARY, Lv2},
#endif
  };
  for (const auto& [path, expected] : Libraries) {
    const TProcessResult result = RunProcess({"nm", "-D", "--defined-only", path});
    ASSERT_EQ(result.ExitCode, 0) << result.Output;
    std::istringstream lines(result.Output);
    std::set<std::string> names;
    for (std::string address, type, name; lines >> address >> type >> name;) names.insert(name);
    EXPECT_EQ(names, expected) << path;
  }
}

// Each plug-in library, in either format, carries its own FFTW: a host's FFTW (one planner per process)
// and ours must never be the same library or resolve each other's symbols.
TEST(PluginExports, NoFftwCrossesTheLibraryBoundary) {
  QOR_SKIP_ON_WINDOWS(kElfOnly);
  const char* const Libraries[] = {
      kStereoPlugin, kMonoPlugin,
#ifdef QOR_LV2_STEREO_BINARY
      QOR_LV2_STEREO_BINARY, QOR_LV2_MONO_BINARY,
#endif
  };
  for (const char* path : Libraries) {
    const TProcessResult needed = RunProcess({"readelf", "-d", path});
    ASSERT_EQ(needed.ExitCode, 0) << needed.Output;
    EXPECT_EQ(needed.Output.find("fftw"), std::string::npos) << path << "\n" << needed.Output;
    const TProcessResult symbols = RunProcess({"nm", "-D", path});
    ASSERT_EQ(symbols.ExitCode, 0) << symbols.Output;
    EXPECT_EQ(symbols.Output.find("fftw"), std::string::npos) << path << "\n" << symbols.Output;
  }
}

}  // namespace
