// SPDX-License-Identifier: GPL-3.0-or-later
// The library's entry point: creates the module and writes the build's values.
#include "vst/Qor_VSTEntry.h"
#include "effect/SorvantaPhaseBuild.h"
#include "effect/SorvantaPhaseDSP.h"

namespace {

constexpr uint32_t kLastCharacterMask = 0xFF;

PVSTEffect CreateSorvantaPhase(TAudioMasterCallbackFunc audioMaster) {
  PVSTEffect effect = CreateModuleEffect<TSorvantaPhaseModule>(audioMaster);
  if (!effect) return nullptr;
  // Written straight into the record: no channel-count change step runs.
  effect->numInputs = kBuildVariant.Channels;
  effect->numOutputs = kBuildVariant.Channels;
  const auto id = static_cast<uint32_t>(effect->UniqueID);
  effect->UniqueID = static_cast<TChunkName>((id & ~kLastCharacterMask) |
                                             static_cast<uint8_t>(kBuildVariant.UniqueIDLastCharacter));
  return effect;
}

}  // namespace

QOR_VST_PLUGIN_ENTRY(CreateSorvantaPhase);
