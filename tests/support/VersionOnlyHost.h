// SPDX-License-Identifier: GPL-3.0-or-later
// The least a host callback must do for a module made in-process to come up:
// answer the version question, and nothing else.
#pragma once

#include "vst/Qor_VSTEffect.h"

inline constexpr intptr_t kVersionOnlyHostVersion = 2400;

inline intptr_t VersionOnlyHost(PVSTEffect, int32_t Opcode, int32_t, intptr_t, void*, float) {
  return Opcode == amVersion ? kVersionOnlyHostVersion : 0;
}
