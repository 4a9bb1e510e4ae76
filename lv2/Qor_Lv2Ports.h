// SPDX-License-Identifier: GPL-3.0-or-later
// The ports of a module's LV2 plug-in, in index order: the audio inputs, the
// audio outputs, the latency output, then one control input per parameter in
// the declaration's order, so that a parameter added later only adds ports
// at the end.
#pragma once

#include <cstdint>

#include "vst/Qor_VSTModule.h"

struct TLv2PortLayout {
  uint32_t Inputs = 0;
  uint32_t Outputs = 0;
  uint32_t Parameters = 0;

  static TLv2PortLayout Of(TVSTModule& Module) {
    return {static_cast<uint32_t>(Module.numInputs()), static_cast<uint32_t>(Module.numOutputs()),
            static_cast<uint32_t>(Module.numParams())};
  }
  uint32_t FirstOutput() const { return Inputs; }
  uint32_t Latency() const { return Inputs + Outputs; }
  uint32_t FirstParameter() const { return Latency() + 1; }
  uint32_t Count() const { return FirstParameter() + Parameters; }
  bool IsParameter(uint32_t Port) const { return Port >= FirstParameter() && Port < Count(); }
  int32_t ParameterOf(uint32_t Port) const { return static_cast<int32_t>(Port - FirstParameter()); }
};
