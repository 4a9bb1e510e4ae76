// SPDX-License-Identifier: GPL-3.0-or-later
#include "lv2/Qor_Lv2Module.h"

namespace {

// The module's calls back: it only needs a host that answers its version.
// Automation and delay changes need no answer: LV2 hosts read the ports.
intptr_t InProcessHost(PVSTEffect, int32_t Opcode, int32_t, intptr_t, void*, float) {
  return Opcode == amVersion ? kVstVersion : 0;
}

}  // namespace

TLv2Module::TLv2Module(const TLv2Entry& Entry, double SampleRate) : FModule(Entry.CreateModule(&InProcessHost)) {
  if (!FModule) throw Exception("The module could not be made");
  try {
    FModule->HostCallOpen(0, 0, nullptr, 0.0f);
    FModule->HostCallSetSampleRate(0, 0, nullptr, static_cast<float>(SampleRate));
  } catch (...) {
    FModule->HostCallClose(0, 0, nullptr, 0.0f);
    throw;
  }
}

// Closing frees the module.
TLv2Module::~TLv2Module() { FModule->HostCallClose(0, 0, nullptr, 0.0f); }
