// SPDX-License-Identifier: GPL-3.0-or-later
// The LV2 binary's entry: the same module as the VST 2.4 library's, and its editor form.
#include "lv2/Qor_Lv2Entry.h"
#include "effect/SorvantaPhaseBuild.h"
#include "effect/SorvantaPhaseCreate.h"
#include "gui/SorvantaPhaseGUI.h"

namespace {

TVSTModule* CreateModule(TAudioMasterCallbackFunc AudioMaster) noexcept { return CreateSorvantaPhaseModule(AudioMaster); }

}  // namespace

QOR_LV2_PLUGIN_ENTRY({
    .PluginUri = kBuildVariant.Lv2Uri,
    .EditorUri = kBuildVariant.Lv2EditorUri,
    .License = "http://spdx.org/licenses/GPL-3.0-or-later",
    .CreateModule = &CreateModule,
    .EditorForm = &CreateEditorForm<TFmSorvantaPhase>,
});
