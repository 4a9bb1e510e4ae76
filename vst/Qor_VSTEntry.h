// SPDX-License-Identifier: GPL-3.0-or-later
// The exported entry of a plug-in library: VSTPluginMain, and main as a second
// name for the same function (older hosts look for that one).
#pragma once

#include "vst/Qor_VSTEffect.h"

#if defined(_WIN32)
// The module-definition file exports the entry under both names.
#define QOR_VST_ENTRY_VISIBILITY
#define QOR_VST_ENTRY_SECOND_NAME static_assert(true)
#else
// The version script exports what is visible and named there.
#define QOR_VST_ENTRY_VISIBILITY __attribute__((visibility("default")))
#define QOR_VST_ENTRY_SECOND_NAME asm(".globl main\n.type main, @function\n.set main, VSTPluginMain")
#endif

// Defines the entry; Create(TAudioMasterCallbackFunc) -> PVSTEffect makes the effect.
#define QOR_VST_PLUGIN_ENTRY(Create)                                                                  \
  extern "C" QOR_VST_ENTRY_VISIBILITY PVSTEffect VSTPluginMain(TAudioMasterCallbackFunc audioMaster) { \
    return Create(audioMaster);                                                                       \
  }                                                                                                   \
  QOR_VST_ENTRY_SECOND_NAME
