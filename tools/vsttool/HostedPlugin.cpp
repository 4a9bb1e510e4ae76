// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/HostedPlugin.h"

#include <algorithm>
#include <filesystem>

#include "platform/Qor_FilePath.h"

namespace {

using namespace QorHost;

// A tail size of 1 means "no tail" in VST 2.4; 0 means the plug-in does not say.
constexpr intptr_t kNoTail = 1;

// Mains go on before processing starts, and Suspend undoes the two in reverse, so the plug-in
// never gets a start or stop call while its mains are off.
void Resume(PluginInstance& Plugin) {
  Plugin.MainsChanged(true);
  Plugin.Dispatch(effStartProcess);
}

void Suspend(PluginInstance& Plugin) {
  Plugin.Dispatch(effStopProcess);
  Plugin.MainsChanged(false);
}

}  // namespace

// Instances must be at least 1: the queries below read the first instance without checking that
// there is one. If opening or a setting throws, the exception leaves the constructor and the
// destructor body does not run.
HostedPlugin::HostedPlugin(const std::string& Path, int Instances, float SampleRate, int32_t BlockSize,
                           std::span<const ParameterSetting> Settings, std::ostream* Report)
    : FLibrary(Path) {
  for (int Index = 0; Index < Instances; ++Index) {
    // FInstances is declared after FLibrary and FHost, so it is destroyed before them: each
    // instance refers to both and must not outlive either.
    auto& Plugin = *FInstances.emplace_back(std::make_unique<PluginInstance>(FLibrary, FHost));
    Plugin.Open();
    // Rate, block size and settings all arrive while the instance is still suspended; a delay read
    // after construction therefore reflects them.
    Plugin.SetSampleRate(SampleRate);
    Plugin.SetBlockSize(BlockSize);
    // Every instance takes the same settings; what they show is said once.
    ApplyParameterSettings(Plugin, Settings, Index == 0 ? Report : nullptr);
    Resume(Plugin);
  }
  FHost.Clear();
}

HostedPlugin::~HostedPlugin() {
  for (auto& Plugin : FInstances) Suspend(*Plugin);
}

int32_t HostedPlugin::Tail() {
  // Tails of 0 and 1, and negative answers, all come out as 0; a tail of 2 or more is passed on as
  // it is.
  const intptr_t Tail = FInstances.front()->Dispatch(effGetTailSize);
  return Tail > kNoTail ? static_cast<int32_t>(Tail) : 0;
}

std::string HostedPlugin::Name() {
  const std::string Name = FInstances.front()->EffectName();
  // A plug-in that gives no name goes by its file's, without folder or extension:
  // "plugins/Phase.dll" becomes "Phase".
  return Name.empty() ? Utf8FromPath(PathFromUtf8(FLibrary.Path()).stem()) : Name;
}

std::string HostedPlugin::ParameterSummary() {
  std::string Summary;
  // The first instance speaks for all of them, which holds because SetParameter and ApplySettings
  // write to every instance.
  for (int32_t Index = 0; Index < Effect(0).numParams; ++Index)
    Summary += (Summary.empty() ? "" : ", ") + ParameterName(Index) + " = " + ParameterText(Index);
  return Summary;
}

int32_t HostedPlugin::ParameterIndex(const std::string& Parameter) {
  return ResolveParameter(*FInstances.front(), Parameter);
}

std::string HostedPlugin::ParameterName(int32_t Index) { return FInstances.front()->ParameterName(Index); }

std::string HostedPlugin::ParameterText(int32_t Index) {
  PluginInstance& Plugin = *FInstances.front();
  // Joined without a space, so "90" and "°" read "90°".
  return Plugin.ParameterDisplay(Index) + Plugin.ParameterLabel(Index);
}

std::string HostedPlugin::ParameterDisplay(int32_t Index) { return FInstances.front()->ParameterDisplay(Index); }

std::optional<VstParameterProperties> HostedPlugin::ParameterProperties(int32_t Index) {
  return FInstances.front()->ParameterProperties(Index);
}

void HostedPlugin::SetParameter(int32_t Index, float Value) {
  for (auto& Plugin : FInstances) Plugin->SetParameter(Index, Value);
  FHost.Clear();
}

float HostedPlugin::Parameter(int32_t Index) { return FInstances.front()->Parameter(Index); }

void HostedPlugin::ApplySettings(std::span<const ParameterSetting> Settings) {
  for (auto& Plugin : FInstances) ApplyParameterSettings(*Plugin, Settings, nullptr);
  FHost.Clear();
}

void HostedPlugin::Restart() {
  for (auto& Plugin : FInstances) {
    // One instance goes fully through its stop and start before the next is touched; parameters
    // are not set again.
    Suspend(*Plugin);
    Resume(*Plugin);
  }
  FHost.Clear();
}

void HostedPlugin::Process(int Instance, float** Inputs, float** Outputs, int32_t Frames) {
  AEffect& Record = Effect(Instance);
  // Replacing is preferred because it overwrites Outputs itself. Either way the caller sees only
  // this block's result, whatever the buffers held before.
  if (Record.flags & effFlagsCanReplacing) {
    Record.processReplacing(&Record, Inputs, Outputs, Frames);
  } else {
    // Only the accumulating entry: it adds to silence.
    for (int32_t Channel = 0; Channel < Record.numOutputs; ++Channel) std::fill_n(Outputs[Channel], Frames, 0.0f);
    Record.process(&Record, Inputs, Outputs, Frames);
  }
  // The requests the plug-in made are not needed; a long render must not pile them up.
  FHost.Clear();
}
