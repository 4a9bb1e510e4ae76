// SPDX-License-Identifier: GPL-3.0-or-later
// The exported entry of a plug-in library: VSTPluginMain, and main as a second
// name for the same function (older hosts look for that one).
#pragma once

#include "vst/Qor_VSTEffect.h"

// Defines the entry; Create(TAudioMasterCallbackFunc) -> PVSTEffect makes the effect.
#define QOR_VST_PLUGIN_ENTRY(Create)                                                                  \
  extern "C" __attribute__((visibility("default"))) PVSTEffect VSTPluginMain(                         \
      TAudioMasterCallbackFunc audioMaster) {                                                         \
    return Create(audioMaster);                                                                       \
  }                                                                                                   \
  asm(".globl main\n.type main, @function\n.set main, VSTPluginMain")
