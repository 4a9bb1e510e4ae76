// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool editor on X11 alone: without a display it fails with a reason.
#include "platform/Qor_Process.h"
#include "tests/support/PluginEditorFixture.h"

#include <stdlib.h>

namespace {

using TEditorCommandOnX11 = TPluginEditorFixture;

TEST_F(TEditorCommandOnX11, FailsWithAReasonWithoutADisplay) {
  const std::string display = getenv("DISPLAY");
  setenv("DISPLAY", "", 1);
  const TProcessResult result = RunProcess({QOR_VSTTOOL, "editor", QOR_STEREO_PLUGIN});
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_EQ(result.ExitCode, 1) << result.Output;
  EXPECT_NE(result.Output.find("display"), std::string::npos) << result.Output;
}

}  // namespace
