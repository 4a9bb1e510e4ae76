// SPDX-License-Identifier: GPL-3.0-or-later
// The two builds of the phase rotator where the build system put them: a
// target that includes this defines QOR_STEREO_PLUGIN and QOR_MONO_PLUGIN.
#pragma once

#include <ostream>

struct TPhaseBuild {
  const char* Name;
  const char* Path;
  int Channels;
};

inline const TPhaseBuild kStereoBuild{"Stereo", QOR_STEREO_PLUGIN, 2};
inline const TPhaseBuild kMonoBuild{"Mono", QOR_MONO_PLUGIN, 1};
inline const TPhaseBuild kBothBuilds[] = {kStereoBuild, kMonoBuild};
// How test names and failure messages show a build.
inline void PrintTo(const TPhaseBuild& Build, std::ostream* Out) { *Out << Build.Name; }
