// SPDX-License-Identifier: GPL-3.0-or-later
// The host's features, as the plug-in and the UI receive them.
#pragma once

#include <cstring>

#include <lv2/core/lv2.h>

// The data of the feature of that URI in the host's null-terminated list
// (itself possibly null); null when the host does not offer it.
inline const void* Lv2FeatureData(const LV2_Feature* const* Features, const char* Uri) {
  for (; Features && *Features; ++Features)
    if (std::strcmp((*Features)->URI, Uri) == 0) return (*Features)->data;
  return nullptr;
}
