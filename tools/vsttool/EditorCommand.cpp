// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool editor PLUGIN.so [--screenshot FILE.png]: opens a plug-in's editor
// in a window of its own that plays the host, idling it until the window is
// closed or a signal arrives (Ctrl-C), and then prints the values the user
// left and the render command that applies them; with --screenshot it
// writes the window's picture and ends.
#include <chrono>
#include <ostream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tools/vsttool/Command.h"
#include "tools/vsttool/CommandOptions.h"
#include "tools/vsttool/Interruption.h"
#include "tools/vsttool/ParameterOptions.h"
#include "tools/vsttool/RenderLine.h"
#include "gui/Qor_GuiPixelMap.h"
#include "platform/Qor_HostWindow.h"

namespace {

using namespace QorHost;

constexpr ToolOption kEditorOptions[] = {
    {"--screenshot", "FILE.png", "write the window's picture to FILE.png once the editor shows, and end"},
};
// Hosts idle their editors some 30 times a second.
constexpr auto kIdleInterval = std::chrono::milliseconds(33);
// Idle calls before a screenshot, so that the editor has shown itself.
constexpr int kSettlingIdles = 3;

// The size the editor asks for; the answer does not matter, the rectangle does.
std::pair<int32_t, int32_t> EditorSize(PluginInstance& Plugin) {
  ERect* rect = nullptr;
  Plugin.Dispatch(effEditGetRect, 0, 0, &rect);
  if (!rect || rect->right <= rect->left || rect->bottom <= rect->top) throw PluginError("the editor has no size");
  return {rect->right - rect->left, rect->bottom - rect->top};
}

void WritePicture(const THostWindowImage& Image, const std::string& Path) {
  if (Image.Pixels.empty()) throw std::runtime_error("the window could not be read back");
  TGuiPixelMapMemory map(Image.Width, Image.Height);
  std::copy(Image.Pixels.begin(), Image.Pixels.end(), reinterpret_cast<std::uint8_t*>(map.DataPointer()));
  map.SaveToFile(Path);
}

std::vector<float> ParameterValues(PluginInstance& Plugin) {
  std::vector<float> Values;
  for (int32_t Index = 0; Index < Plugin.Effect()->numParams; ++Index) Values.push_back(Plugin.Parameter(Index));
  return Values;
}

// What each parameter shows at the end, and the render command that sets
// the ones that differ from a freshly opened plug-in.
void PrintFinalValues(PluginInstance& Plugin, const std::vector<float>& Opened, const std::string& PluginPath,
                      std::ostream& Out) {
  std::vector<ParameterSetting> Changed;
  Out << "Values at the end:\n";
  for (int32_t Index = 0; Index < Plugin.Effect()->numParams; ++Index) {
    Out << "  " << ParameterState(Plugin, Index) << '\n';
    const float Value = Plugin.Parameter(Index);
    if (Value != Opened[static_cast<std::size_t>(Index)])
      Changed.push_back({Plugin.ParameterName(Index), ExactText(Value), false});
  }
  Out << "Render with them:\n  " << RenderCommandLine(PluginPath, "IN.wav", "OUT.wav", Changed) << '\n';
}

int RunEditor(const CommandLine& Line, std::ostream& Out, std::ostream& Err) {
  const std::string& pluginPath = Line.Positional[0];
  const std::string screenshotPath = Line.Text("--screenshot");
  const PluginLibrary library(pluginPath);
  RecordingHost host;
  PluginInstance plugin(library, host);
  plugin.Open();
  const std::vector<float> opened = ParameterValues(plugin);
  if (!(plugin.Effect()->flags & effFlagsHasEditor)) {
    Err << "vsttool editor: " << pluginPath << " has no editor\n";
    return kExitFailure;
  }
  const auto [width, height] = EditorSize(plugin);
  THostWindow window(plugin.EffectName(), width, height);
  if (plugin.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window.Handle())) == 0) {
    Err << "vsttool editor: the plug-in did not open its editor\n";
    return kExitFailure;
  }
  // Set while the editor is open, as a user does it in a host: the editor follows.
  ApplyParameterSettings(plugin, Line.Settings, &Out);
  // Some editors know their size only once they are open.
  const auto [openWidth, openHeight] = EditorSize(plugin);
  window.Resize(openWidth, openHeight);
  int idles = 0;
  while (InterruptionExitCode() == 0 && window.ProcessEvents()) {
    plugin.Dispatch(effEditIdle);
    if (!screenshotPath.empty() && ++idles == kSettlingIdles) {
      WritePicture(window.Capture(), screenshotPath);
      Out << "wrote " << screenshotPath << " (" << openWidth << " x " << openHeight << ")\n";
      break;
    }
    std::this_thread::sleep_for(kIdleInterval);
  }
  plugin.Dispatch(effEditClose);
  if (screenshotPath.empty()) PrintFinalValues(plugin, opened, pluginPath, Out);
  // Ended by a signal: the editor and the plug-in are closed all the same, and the exit code tells which.
  return InterruptionExitCode();
}

const ToolCommandRegistrar kEditor({"editor", "PLUGIN.so", "open the plug-in's editor in a window of its own",
                                    kEditorOptions,
                                    "vsttool editor SorvantaPhaseStereo.so --set Phase=0.25 --screenshot editor.png",
                                    &RunEditor});

}  // namespace
