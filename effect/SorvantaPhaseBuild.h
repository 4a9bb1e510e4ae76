// SPDX-License-Identifier: GPL-3.0-or-later
// What distinguishes the two deliverables: channel counts, the last
// character of the unique ID, the editor's links to the maker's web page and
// the LV2 plug-in's and UI's permanent URIs (hosts key saved sessions on them).
// The build defines SORVANTA_PHASE_MONO for the mono one.
#pragma once

#include <cstdint>

struct TBuildVariant {
  int32_t Channels;
  char UniqueIDLastCharacter;
  bool HasWebLink;
  const char* Lv2Uri;
  const char* Lv2EditorUri;
};

#ifdef SORVANTA_PHASE_MONO
inline constexpr TBuildVariant kBuildVariant{1, '1', false, "urn:qor-audio-project:rotaphon:mono",
                                             "urn:qor-audio-project:rotaphon:mono-ui"};
#else
inline constexpr TBuildVariant kBuildVariant{2, '2', true, "urn:qor-audio-project:rotaphon:stereo",
                                             "urn:qor-audio-project:rotaphon:stereo-ui"};
#endif
