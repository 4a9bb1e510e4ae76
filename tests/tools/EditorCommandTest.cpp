// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool editor, run as a separate program on the editor tests' desktop.
#include "tests/support/PluginEditorFixture.h"
#include "gui/Qor_GuiPixelMap.h"
#include "platform/Qor_Process.h"

#include <chrono>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Runs vsttool's editor command as a child process and judges it by exit code, output text and the
// screenshot it saves. The fixture gives a test its own screenshot path and removes the file
// afterwards. A saved picture is loaded, repacked as a TWindowImage and handed to the same needle
// check that serves window captures.
constexpr const char* VstTool = QOR_VSTTOOL;

// The picture as the window image the needle checks read.
TWindowImage AsWindowImage(const TGuiCustomPixelMap& Map) {
  TWindowImage image;
  image.Width = Map.Width();
  image.Height = Map.Height();
  // These masks and shifts must match the packing in the loop below: red on top, blue lowest.
  image.Red = {0xFF0000, 16, 8};
  image.Green = {0x00FF00, 8, 8};
  image.Blue = {0x0000FF, 0, 8};
  for (int y = 0; y < Map.Height(); ++y)
    for (int x = 0; x < Map.Width(); ++x) {
      const TPixel32& pixel = *Map.PixelPointer(x, y);
      // Rows go in from the top, left to right. R 0x12, G 0x34 and B 0x56 become 0x123456; alpha
      // is dropped.
      image.Pixels.push_back(static_cast<unsigned long>(pixel.R) << 16 | pixel.G << 8 | pixel.B);
    }
  return image;
}

class TEditorCommand : public TPluginEditorFixture {
 protected:
  // The error code keeps a missing file from throwing, as when the command was refused before it
  // saved a picture.
  void TearDown() override {
    std::error_code ignored;
    fs::remove(FScreenshot, ignored);
    TPluginEditorFixture::TearDown();
  }
  // gtest builds a new fixture for each test, so the clock is read again and the names differ
  // between tests.
  const fs::path FScreenshot =
      fs::temp_directory_path() /
      ("vsttool-editor-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".png");
};

TEST_F(TEditorCommand, ScreenshotShowsTheEditorAtTheAngleSet) {
  const TProcessResult result = RunProcess({VstTool, "editor", QOR_STEREO_PLUGIN, "--set", "Phase=0.25",
                                            "--screenshot", FScreenshot.string()});
  // Stops here on failure, since there may be no picture to load.
  ASSERT_EQ(result.ExitCode, 0) << result.Output;
  TGuiPixelMapMemory picture;
  picture.LoadFromFile(FScreenshot.string());
  EXPECT_EQ(picture.Width(), EditorWidth);
  EXPECT_EQ(picture.Height(), EditorHeight);
  // The normalised 0.25 is a quarter of the circle: 0.25 x 360 = 90 degrees.
  EXPECT_TRUE(NeedleAt(AsWindowImage(picture), 90.0f));
}

// Settings are typed while the editor is open; the dial writing its angle
// back must not make text the plug-in ignored look taken.
TEST_F(TEditorCommand, RefusesTextThePluginDoesNotTakeWhileTheEditorIsOpen) {
  const TProcessResult result = RunProcess({VstTool, "editor", QOR_STEREO_PLUGIN, "--set-text", "Phase=abc",
                                            "--screenshot", FScreenshot.string()});
  EXPECT_EQ(result.ExitCode, 2) << result.Output;
  EXPECT_NE(result.Output.find("did not take 'abc' for Phase"), std::string::npos) << result.Output;
}

TEST_F(TEditorCommand, FailsWithAReasonWithoutAPlugin) {
  struct TCase {
    std::string Plugin;
    int ExitCode;
    const char* Reason;
  };
  // A plug-in that cannot be loaded ends with 1, a command line that lacks one with 2.
  const TCase cases[] = {
      {(fs::temp_directory_path() / "no-such-plugin.so").string(), 1, "No such file"},
      {"", 2, "expected PLUGIN.so"},
  };
  for (const TCase& bad : cases) {
    SCOPED_TRACE(bad.Plugin);
    std::vector<std::string> arguments = {VstTool, "editor"};
    // An empty Plugin is left off the command line altogether; passed on, it would still count as
    // an argument.
    if (!bad.Plugin.empty()) arguments.push_back(bad.Plugin);
    const TProcessResult result = RunProcess(arguments);
    EXPECT_EQ(result.ExitCode, bad.ExitCode) << result.Output;
    EXPECT_NE(result.Output.find(bad.Reason), std::string::npos) << result.Output;
  }
}

}  // namespace
