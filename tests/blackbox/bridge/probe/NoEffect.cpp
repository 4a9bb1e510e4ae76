// SPDX-License-Identifier: GPL-3.0-or-later
// Libraries a host must refuse: with QOR_NULL_ENTRY an entry point that makes
// no effect, without it no entry point at all.
#ifdef QOR_NULL_ENTRY
#include "vst/Qor_VSTEntry.h"

namespace {
PVSTEffect CreateNothing(TAudioMasterCallbackFunc) { return nullptr; }
}  // namespace

QOR_VST_PLUGIN_ENTRY(CreateNothing);
#else
extern "C" __attribute__((visibility("default"))) int NotAnEntryPoint() { return 0; }
#endif
