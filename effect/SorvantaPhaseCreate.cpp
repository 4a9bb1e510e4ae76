// SPDX-License-Identifier: GPL-3.0-or-later
#include "effect/SorvantaPhaseCreate.h"

#include "effect/SorvantaPhaseBuild.h"

namespace {

constexpr uint32_t kLastCharacterMask = 0xFF;

}  // namespace

TSorvantaPhaseModule* CreateSorvantaPhaseModule(TAudioMasterCallbackFunc audioMaster) noexcept {
  auto* module = CreateConnectedModule<TSorvantaPhaseModule>(audioMaster);
  if (!module) return nullptr;
  // Written straight into the record: no channel-count change step runs.
  TVSTEffect& effect = *module->GetEffect();
  // VSTModuleOpen takes the filters' channel count and the mono or stereo handler from the inputs,
  // so these must be set before the module opens.
  effect.numInputs = kBuildVariant.Channels;
  effect.numOutputs = kBuildVariant.Channels;
  const auto id = static_cast<uint32_t>(effect.UniqueID);
  // Only the low byte changes, to 0x31 ('1') for mono or 0x32 ('2') for stereo.
  effect.UniqueID = static_cast<TChunkName>((id & ~kLastCharacterMask) |
                                            static_cast<uint8_t>(kBuildVariant.UniqueIDLastCharacter));
  return module;
}
