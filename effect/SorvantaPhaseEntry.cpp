// SPDX-License-Identifier: GPL-3.0-or-later
// The library's entry point, exported as VSTPluginMain and as main.
#include "SorvantaPhaseBuild.h"
#include "SorvantaPhaseDSP.h"

namespace {
constexpr uint32_t kLastCharacterMask = 0xFF;
}

extern "C" __attribute__((visibility("default"))) PVSTEffect VSTPluginMain(TAudioMasterCallbackFunc audioMaster) {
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

// Older hosts look for "main": a second name for the same function.
asm(".globl main\n.type main, @function\n.set main, VSTPluginMain");
