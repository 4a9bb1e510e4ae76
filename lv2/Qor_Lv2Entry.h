// SPDX-License-Identifier: GPL-3.0-or-later
// What an effect tells the LV2 adapter: how to make its module, under which
// URIs the plug-in and its UI are known, and which form the UI shows. Each
// LV2 binary holds one plug-in (index 0) and its UI.
#pragma once

#include <cstdint>

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include "vst/Qor_VSTCustomModule.h"
#include "vst/Qor_VSTModule.h"

struct TLv2Entry {
  // Permanent: hosts key saved sessions on them.
  const char* PluginUri;
  const char* EditorUri;
  // The licence's URI (doap:license).
  const char* License;
  // The declared module, connected to the host callback and not yet opened; null on failure.
  TVSTModule* (*CreateModule)(TAudioMasterCallbackFunc AudioMaster) noexcept;
  // The form the UI shows; null for a plug-in without one.
  TEditorFormClass EditorForm;
};

// The binary's entry, defined by QOR_LV2_PLUGIN_ENTRY.
const TLv2Entry& Lv2Entry();

const LV2_Descriptor* Lv2PluginDescriptor(uint32_t Index);
const LV2UI_Descriptor* Lv2EditorDescriptor(uint32_t Index);

// Defines the binary's entry and its two exports (the version script keeps everything else local).
#define QOR_LV2_PLUGIN_ENTRY(...)                                                                         \
  const TLv2Entry& Lv2Entry() {                                                                          \
    static const TLv2Entry Entry __VA_ARGS__;                                                            \
    return Entry;                                                                                        \
  }                                                                                                      \
  extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t Index) { \
    return Lv2PluginDescriptor(Index);                                                                   \
  }                                                                                                      \
  extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(            \
      uint32_t Index) {                                                                                  \
    return Lv2EditorDescriptor(Index);                                                                   \
  }                                                                                                      \
  static_assert(true)
