// SPDX-License-Identifier: GPL-3.0-or-later
// The VST 2.4 library's entry point: creates the module and hands the host its record.
#include "vst/Qor_VSTEntry.h"
#include "effect/SorvantaPhaseCreate.h"

namespace {

PVSTEffect CreateSorvantaPhase(TAudioMasterCallbackFunc audioMaster) {
  TSorvantaPhaseModule* module = CreateSorvantaPhaseModule(audioMaster);
  return module ? module->GetEffect() : nullptr;
}

}  // namespace

QOR_VST_PLUGIN_ENTRY(CreateSorvantaPhase);
