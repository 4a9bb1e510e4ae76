// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool info, run as a separate program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/PluginPaths.h"
#include "tests/support/SkipForLackOf.h"
#include "tests/support/SkipOnWindows.h"
#include "platform/Qor_Process.h"

namespace {

// Runs vsttool as a child process and judges it by its exit code and by pieces of its output. The
// tests go from the info of the two built plug-ins, through files that are no plug-in and wrong
// command lines, to the help texts and a plug-in from elsewhere. Exit code 0 stands for success, 1
// for a file the tool cannot use and 2 for a command line it cannot follow.
constexpr const char* kVstTool = QOR_VSTTOOL;

TProcessResult Info(const std::string& path) { return RunProcess({kVstTool, "info", path}); }

// One build and the lines that tell it from the other; what both share stands in the test's common
// list.
struct InfoCase {
  const char* Path;
  std::vector<std::string> Lines;
};

TEST(VstToolInfo, ShowsWhatEachBuildDeclares) {
  // The flags value is the sum of its names' bits: 1 for HasEditor and 16 for CanReplacing make
  // 17.
  const std::vector<std::string> common = {
      "Effect name:    Rotaphon",  "Vendor:         Qor Audio Project", "Product:        Qor Effect Examples",
      "Vendor version: 1000",      "Category:       1 (effect)",        "VST version:    2400",
      "Flags:          17 (HasEditor, CanReplacing)",                     "  2in2out: 1",
      "Parameters:     3",         "Programs:       6",                 "  0  \"A\"", "  5  \"F\"",
      "  1in1out: -1",             "  hasCockosExtensions: 0",
  };
  // The unique ID is four ASCII characters in one number: P, h, a and 2 are 0x50, 0x68, 0x61 and
  // 0x32.
  const InfoCase cases[] = {
      {kStereoPlugin, {"Unique ID:      Pha2 (0x50686132)", "Inputs:         2", "Outputs:        2"}},
      {kMonoPlugin, {"Unique ID:      Pha1 (0x50686131)", "Inputs:         1", "Outputs:        1"}},
  };
  for (const InfoCase& info : cases) {
    const TProcessResult result = Info(info.Path);
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    // The newline added to each text ties it to the end of a line, so "Inputs:" with 2 does not
    // pass for 24.
    for (const auto* lines : {&common, &info.Lines})
      for (const std::string& line : *lines)
        EXPECT_NE(result.Output.find(line + "\n"), std::string::npos) << line << "\n" << result.Output;
  }
}

TEST(VstToolInfo, FilesThatAreNoPluginFailWithAReason) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vsttool-info-test";
  std::filesystem::create_directories(folder);
  const std::string text = (folder / "not-a-library.so").string();
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // tool opens it.
  std::ofstream(text) << "just text\n";
  struct Case {
    std::string Path;
    std::string Reason;
  };
  // The cases fail at different points: finding the file, loading it, finding its entry point and
  // getting an effect from the call.
  const Case cases[] = {
      {(folder / "missing.so").string(), "No such file"},
      {text, "Not a loadable shared library"},
      {folder.string(), "A folder, not a plug-in file"},
      {kNoEntryLibrary, "No VST entry point"},
      {kNullEntryLibrary, "returned no effect"},
  };
  for (const Case& bad : cases) {
    const TProcessResult result = Info(bad.Path);
    EXPECT_EQ(result.ExitCode, 1) << bad.Path;
    EXPECT_NE(result.Output.find(bad.Reason), std::string::npos) << result.Output;
  }
  std::filesystem::remove_all(folder);
}

// No command, a command without its file and an unknown command are usage errors, while asking for
// help is a success.
TEST(VstToolInfo, UsageErrorsExitWithTwo) {
  EXPECT_EQ(RunProcess({kVstTool}).ExitCode, 2);
  EXPECT_EQ(RunProcess({kVstTool, "info"}).ExitCode, 2);
  EXPECT_EQ(RunProcess({kVstTool, "no-such-command"}).ExitCode, 2);
  EXPECT_EQ(RunProcess({kVstTool, "--help"}).ExitCode, 0);
}

TEST(VstToolHelp, EveryCommandExplainsItsOptionsWithAnExample) {
  const TProcessResult Version = RunProcess({kVstTool, "--version"});
  EXPECT_EQ(Version.ExitCode, 0);
  EXPECT_NE(Version.Output.find("vsttool 1.0.0"), std::string::npos) << Version.Output;
  EXPECT_NE(Version.Output.find("VST 2.4 (2400)"), std::string::npos) << Version.Output;
  const TProcessResult Overview = RunProcess({kVstTool, "help"});
  EXPECT_EQ(Overview.ExitCode, 0);
  for (const char* Command : {"editor", "info", "render", "response", "set"}) {
    // The two leading spaces and the operand tie the match to the command's own entry in the list,
    // not to a mention in a sentence.
    EXPECT_NE(Overview.Output.find(std::string("  ") + Command + " PLUGIN.so"), std::string::npos) << Command;
    // Both ways of asking must give the full help, which makes ten runs for the five commands.
    for (const std::vector<std::string>& Asking :
         {std::vector<std::string>{kVstTool, Command, "--help"}, std::vector<std::string>{kVstTool, "help", Command}}) {
      const TProcessResult Help = RunProcess(Asking);
      EXPECT_EQ(Help.ExitCode, 0) << Command;
      for (const std::string& Part : {std::string("usage: vsttool ") + Command, std::string("--set-text NAME=TEXT"),
                                      std::string("example:\n  vsttool ") + Command})
        EXPECT_NE(Help.Output.find(Part), std::string::npos) << Part << "\n" << Help.Output;
    }
  }
  EXPECT_EQ(RunProcess({kVstTool, "help", "no-such-command"}).ExitCode, 2);
}

// A third-party Linux VST 2.4 plug-in from Debian.
TEST(VstToolInfo, ReadsAThirdPartyPlugin) {
  QOR_SKIP_ON_WINDOWS("the third-party plug-ins at hand are Linux libraries");
  const std::string found = kThirdPartyPlugin;
  std::error_code missing;
  // With the error code passed in, a path that cannot be examined counts as not installed instead
  // of throwing.
  if (!std::filesystem::is_regular_file(found, missing))
    QOR_SKIP_FOR_LACK_OF(found + " is not installed (Debian package " + kThirdPartyPackage + ")");
  const TProcessResult result = Info(found);
  EXPECT_EQ(result.ExitCode, 0) << found << "\n" << result.Output;
  // Just the labels are checked, since the values are that plug-in's own.
  EXPECT_NE(result.Output.find("Unique ID:"), std::string::npos) << result.Output;
  EXPECT_NE(result.Output.find("Capabilities:"), std::string::npos) << result.Output;
}

}  // namespace
