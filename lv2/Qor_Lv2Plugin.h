// SPDX-License-Identifier: GPL-3.0-or-later
// One LV2 plug-in instance over a module: ports as the layout numbers them,
// parameter ports applied at the start of each run, the module's own
// processing on the connected buffers, its delay on the latency port.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <lv2/core/lv2.h>

#include "lv2/Qor_Lv2Module.h"
#include "lv2/Qor_Lv2Ports.h"

class TLv2Plugin {
 public:
  // Raises Exception when the module cannot be made.
  TLv2Plugin(const TLv2Entry& Entry, double SampleRate, const LV2_Feature* const* Features);

  void ConnectPort(uint32_t Port, void* Data);
  void Activate();
  void Deactivate();
  // Real time: no allocation, lock or system call beyond the module's own processing.
  void Run(uint32_t Frames);

 private:
  // The largest block the host announces, when it does.
  void ReadOptions(const LV2_Feature* const* Features);
  void ApplyParameterPorts();
  bool AudioConnected() const;

  TLv2Module FModule;
  TLv2PortLayout FLayout;
  // As connected: the inputs, then the outputs.
  std::vector<float*> FAudioPorts;
  float* FLatencyPort = nullptr;
  std::vector<const float*> FParameterPorts;
  // Each parameter's lowest and highest value, which its port is clamped to.
  std::vector<std::pair<float, float>> FRanges;
  // What each parameter holds since the last run: a port is applied when it differs.
  std::vector<float> FApplied;
  // The module's channel pointers for one piece of a run.
  std::vector<float*> FInputs;
  std::vector<float*> FOutputs;
};
