// SPDX-License-Identifier: GPL-3.0-or-later
#include "Qor_VSTModuleWithMidi.h"

TVSTModuleWithMidi::TVSTModuleWithMidi() = default;

TVSTModuleWithMidi::~TVSTModuleWithMidi() = default;

// No MIDI program is current.
intptr_t TVSTModuleWithMidi::HostCallGetCurrentMidiProgram(int32_t, intptr_t, void*, float) { return -1; }
