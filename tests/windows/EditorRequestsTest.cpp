// SPDX-License-Identifier: GPL-3.0-or-later
// The editor requests of the built DLLs until the Windows editor lands: the
// host learns the editor's size as on Linux, an open request answers 0 and
// creates nothing, and the plug-in goes on working.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "host/Qor_PluginInstance.h"
#include "tests/support/PhaseBuilds.h"

namespace {

using namespace QorHost;

// Any value a host would pass as its window: the plug-in must not touch it.
constexpr std::uintptr_t kHostWindow = 0x10040;
constexpr std::pair<intptr_t, std::array<int16_t, 4>> kDefaultRectangle{0, {0, 0, 32, 64}};

class WindowsEditorRequests : public testing::TestWithParam<TPhaseBuild> {
 protected:
  WindowsEditorRequests() : FLibrary(GetParam().Path), FPlugin(FLibrary, FHost) { FPlugin.Open(); }

  std::pair<intptr_t, std::array<int16_t, 4>> Rectangle() {
    ERect* rect = nullptr;
    const intptr_t answer = FPlugin.Dispatch(effEditGetRect, 0, 0, &rect);
    if (!rect) return {answer, {-1, -1, -1, -1}};
    return {answer, {rect->top, rect->left, rect->bottom, rect->right}};
  }

  PluginLibrary FLibrary;
  RecordingHost FHost;
  PluginInstance FPlugin;
};

TEST_P(WindowsEditorRequests, OpenAnswersZeroAndTheRectangleStaysTheDefault) {
  EXPECT_EQ(Rectangle(), kDefaultRectangle);
  EXPECT_EQ(FPlugin.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(kHostWindow)), 0);
  EXPECT_EQ(Rectangle(), kDefaultRectangle) << "no editor is open";
  EXPECT_EQ(FPlugin.Dispatch(effEditIdle), 0);
  EXPECT_EQ(FPlugin.Dispatch(effEditClose), 0);
  EXPECT_EQ(FPlugin.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(kHostWindow)), 0) << "and again";
}

TEST_P(WindowsEditorRequests, PluginStillDeclaresItsEditorAndWorksAfterAnOpen) {
  EXPECT_NE(FPlugin.Effect()->flags & effFlagsHasEditor, 0);
  FPlugin.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(kHostWindow));
  FPlugin.SetParameter(0, 0.5f);
  EXPECT_EQ(FPlugin.ParameterDisplay(0), "180");
}

INSTANTIATE_TEST_SUITE_P(Builds, WindowsEditorRequests, testing::ValuesIn(kBothBuilds),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
