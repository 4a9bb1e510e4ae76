// SPDX-License-Identifier: GPL-3.0-or-later
// Where the build put the libraries under test.
#pragma once

inline constexpr const char* kStereoPlugin = QOR_STEREO_PLUGIN;
inline constexpr const char* kMonoPlugin = QOR_MONO_PLUGIN;
inline constexpr const char* kProbePlugin = QOR_PROBE_PLUGIN;
inline constexpr const char* kNoEntryLibrary = QOR_NO_ENTRY_LIBRARY;
inline constexpr const char* kNullEntryLibrary = QOR_NULL_ENTRY_LIBRARY;
// A third-party Linux VST 2.4 plug-in from Debian, which scripts/deps.sh
// installs: a small effect whose dry level is a plain gain.
inline constexpr const char* kThirdPartyPlugin = "/usr/lib/lxvst/DragonflyEarlyReflections-vst.so";
inline constexpr const char* kThirdPartyPackage = "dragonfly-reverb-vst";
