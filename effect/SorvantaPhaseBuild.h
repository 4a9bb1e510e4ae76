// SPDX-License-Identifier: GPL-3.0-or-later
// What distinguishes the two deliverables: channel counts, the last
// character of the unique ID and the editor's links to the maker's web page.
// The build defines SORVANTA_PHASE_MONO for the mono one.
#pragma once

#include <cstdint>

struct TBuildVariant {
  int32_t Channels;
  char UniqueIDLastCharacter;
  bool HasWebLink;
};

#ifdef SORVANTA_PHASE_MONO
inline constexpr TBuildVariant kBuildVariant{1, '1', false};
#else
inline constexpr TBuildVariant kBuildVariant{2, '2', true};
#endif
