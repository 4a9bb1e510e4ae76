// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool editor on X11 alone: without a display it fails with a reason;
// closed by its window or ended by a signal, it says what it leaves.
#include "platform/Qor_Process.h"
#include "tests/support/CaseName.h"
#include "tests/support/PluginEditorFixture.h"
#include "tests/support/X11TestHost.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

using TEditorCommandOnX11 = TPluginEditorFixture;

TEST_F(TEditorCommandOnX11, FailsWithAReasonWithoutADisplay) {
  const std::string display = getenv("DISPLAY");
  setenv("DISPLAY", "", 1);
  const TProcessResult result = RunProcess({QOR_VSTTOOL, "editor", QOR_STEREO_PLUGIN});
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_EQ(result.ExitCode, 1) << result.Output;
  EXPECT_NE(result.Output.find("display"), std::string::npos) << result.Output;
}

struct TEditorEnd {
  const char* Name;
  // The signal the shell sends; none closes the window instead.
  const char* Signal;
  int ExitCode;
};

void PrintTo(const TEditorEnd& Case, std::ostream* Out) { *Out << Case.Name; }

class TEditorCommandEnds : public TPluginEditorFixture, public testing::WithParamInterface<TEditorEnd> {};

// The tool runs under a shell with job control (a background job would
// ignore SIGINT) that waits for the word to go, then for the tool, and ends
// it for good after 5 s: a tool that ignores the signal shows as exit 137.
TEST_P(TEditorCommandEnds, ClosesAndSaysTheValuesAndHowToRenderWithThem) {
  auto& host = dynamic_cast<TX11TestHost&>(*FHost);
  const fs::path go = fs::temp_directory_path() /
                      ("vsttool-editor-go-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  const char* script =
      "set -m; \"$0\" editor \"$1\" --set Phase=0.25 & pid=$!; "
      "for i in $(seq 500); do [ -e \"$2\" ] && break; sleep 0.01; done; "
      "[ -n \"$3\" ] && kill -$3 $pid; "
      "for i in $(seq 500); do kill -0 $pid 2>/dev/null || break; sleep 0.01; done; "
      "kill -9 $pid 2>/dev/null; wait $pid; echo \"exit $?\"";
  TProcessResult result;
  std::thread run([&] {
    result = RunProcess({"bash", "-c", script, QOR_VSTTOOL, QOR_STEREO_PLUGIN, go.string(), GetParam().Signal});
  });
  TWindowId window = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!(window = host.TopLevelWindowNamed("Rotaphon")) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (window && *GetParam().Signal == '\0') host.RequestClose(window);
  std::ofstream(go).put('\n');
  run.join();
  fs::remove(go);

  EXPECT_NE(window, 0u) << "the tool's window never showed";
  EXPECT_NE(result.Output.find("exit " + std::to_string(GetParam().ExitCode) + "\n"), std::string::npos)
      << result.Output;
  EXPECT_NE(result.Output.find("  Phase = 90\xC2\xB0 (normalised 0.25)\n"), std::string::npos) << result.Output;
  // Only what differs from a plug-in just opened.
  EXPECT_NE(result.Output.find(std::string("  vsttool render ") + QOR_STEREO_PLUGIN + " IN.wav OUT.wav --set Phase=0.25\n"),
            std::string::npos)
      << result.Output;
}

const TEditorEnd kEnds[] = {{"WindowClosed", "", 0}, {"CtrlC", "INT", 130}, {"Terminated", "TERM", 143}};

INSTANTIATE_TEST_SUITE_P(Ends, TEditorCommandEnds, testing::ValuesIn(kEnds), CaseName);

}  // namespace
