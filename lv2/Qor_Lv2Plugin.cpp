// SPDX-License-Identifier: GPL-3.0-or-later
#include "lv2/Qor_Lv2Plugin.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include "lv2/Qor_Lv2Features.h"

namespace {

// The module takes blocks counted in 32 bits; a longer run goes in pieces.
constexpr uint32_t kLongestPiece = std::numeric_limits<int32_t>::max();

}  // namespace

// FModule is declared before FLayout, so the module is open by the time its port counts are read.
// Ports start as null until the host connects them.
TLv2Plugin::TLv2Plugin(const TLv2Entry& Entry, double SampleRate, const LV2_Feature* const* Features)
    : FModule(Entry, SampleRate), FLayout(TLv2PortLayout::Of(*FModule)) {
  ReadOptions(Features);
  FAudioPorts.assign(FLayout.Inputs + FLayout.Outputs, nullptr);
  FParameterPorts.assign(FLayout.Parameters, nullptr);
  // Sized once here, so that Run only overwrites the pointers and needs no allocation.
  FInputs.assign(FLayout.Inputs, nullptr);
  FOutputs.assign(FLayout.Outputs, nullptr);
  for (uint32_t Index = 0; Index < FLayout.Parameters; ++Index) {
    const auto Parameter = static_cast<int32_t>(Index);
    const TCustomVstParameterProperty& Declaration = FModule->ParameterProperties()[Parameter];
    // Sorted because a declaration may give Min above Max, while std::clamp needs its bounds in
    // order.
    FRanges.push_back(std::minmax({Declaration.Min(), Declaration.Max()}));
    // Starting from the module's own values means the first run sets only the parameters whose
    // ports differ.
    FApplied.push_back(FModule->Parameter(Parameter));
  }
}

// Needs both the URID map and the options, since option keys and types are numbers only the host's
// map can give. Key 0 ends the list, and type and size are checked before the value is read as an
// int32_t.
void TLv2Plugin::ReadOptions(const LV2_Feature* const* Features) {
  const auto* Map = static_cast<const LV2_URID_Map*>(Lv2FeatureData(Features, LV2_URID__map));
  const auto* Option = static_cast<const LV2_Options_Option*>(Lv2FeatureData(Features, LV2_OPTIONS__options));
  if (!Map || !Option) return;
  const LV2_URID MaxBlockLength = Map->map(Map->handle, LV2_BUF_SIZE__maxBlockLength);
  const LV2_URID Int = Map->map(Map->handle, LV2_ATOM__Int);
  for (; Option->key != 0; ++Option)
    if (Option->key == MaxBlockLength && Option->type == Int && Option->size == sizeof(int32_t))
      FModule->HostCallSetBlockSize(0, *static_cast<const int32_t*>(Option->value), nullptr, 0.0f);
}

// With 2 inputs, 2 outputs and 3 parameters, ports 0 to 3 are audio, 4 is latency and 5 to 7 are
// parameters; a higher number is ignored.
void TLv2Plugin::ConnectPort(uint32_t Port, void* Data) {
  if (Port < FLayout.Latency())
    FAudioPorts[Port] = static_cast<float*>(Data);
  else if (Port == FLayout.Latency())
    FLatencyPort = static_cast<float*>(Data);
  else if (FLayout.IsParameter(Port))
    FParameterPorts[static_cast<std::size_t>(FLayout.ParameterOf(Port))] = static_cast<const float*>(Data);
}

void TLv2Plugin::Activate() { FModule->HostCallMainsChanged(0, 1, nullptr, 0.0f); }

void TLv2Plugin::Deactivate() { FModule->HostCallMainsChanged(0, 0, nullptr, 0.0f); }

// A value outside the port's range is clamped to it; one that is no number is ignored.
void TLv2Plugin::ApplyParameterPorts() {
  for (uint32_t Index = 0; Index < FLayout.Parameters; ++Index) {
    const float* Port = FParameterPorts[Index];
    if (!Port || std::isnan(*Port)) continue;
    const float Value = std::clamp(*Port, FRanges[Index].first, FRanges[Index].second);
    // Compares the clamped value: a port held at 1.5 over a range of 0 to 1 sets the parameter to
    // 1 once, not on every run.
    if (Value == FApplied[Index]) continue;
    FApplied[Index] = Value;
    FModule->SetParameter(static_cast<int32_t>(Index), Value);
  }
}

// A single unconnected audio port makes Run skip processing; a plug-in without audio ports counts
// as connected.
bool TLv2Plugin::AudioConnected() const {
  return std::none_of(FAudioPorts.begin(), FAudioPorts.end(), [](const float* Port) { return Port == nullptr; });
}

// Parameters come first so that this block already uses them. They and the latency are handled
// even when Frames is 0 or audio is unconnected.
void TLv2Plugin::Run(uint32_t Frames) {
  ApplyParameterPorts();
  if (AudioConnected()) {
    for (uint32_t Done = 0; Done < Frames;) {
      // A run of 3000000000 frames becomes pieces of 2147483647 and 852516353; Done offsets the
      // channel pointers for the second.
      const uint32_t Piece = std::min(Frames - Done, kLongestPiece);
      for (uint32_t Channel = 0; Channel < FLayout.Inputs; ++Channel) FInputs[Channel] = FAudioPorts[Channel] + Done;
      for (uint32_t Channel = 0; Channel < FLayout.Outputs; ++Channel)
        FOutputs[Channel] = FAudioPorts[FLayout.FirstOutput() + Channel] + Done;
      FModule->HostCallProcess32Replacing(FInputs.data(), FOutputs.data(), static_cast<int32_t>(Piece));
      Done += Piece;
    }
  }
  // Read after processing, so a delay changed during this run is reported in the same run.
  if (FLatencyPort) *FLatencyPort = static_cast<float>(FModule->GetEffect()->InitialDelay);
}
