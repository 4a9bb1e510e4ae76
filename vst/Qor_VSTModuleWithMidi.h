// SPDX-License-Identifier: GPL-3.0-or-later
// The module layer for incoming MIDI event dispatch and the outgoing MIDI queue sent after each block.
#pragma once

#include "Qor_VSTCustomModule.h"

class TVSTModuleWithMidi : public TCustomVSTModule {
 public:
  TVSTModuleWithMidi();
  ~TVSTModuleWithMidi() override;

  intptr_t HostCallGetCurrentMidiProgram(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
};
