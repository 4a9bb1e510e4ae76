// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-ins the host-input fuzz targets drive, through their effect
// records only: both builds of the phase rotator and the framework's test
// plug-in in its programs and chunk-mode variants.
#pragma once

#include <memory>

#include "host/Qor_PluginInstance.h"

enum class TFuzzedPlugin { Stereo, Mono, FrameworkPrograms, FrameworkChunks };

// One instance with its own host; closed when destroyed unless the fuzz target closed it.
class TFuzzedInstance {
 public:
  explicit TFuzzedInstance(TFuzzedPlugin Plugin);

  QorHost::PluginInstance& Plugin() { return *FPlugin; }
  QorHost::AEffect& Effect() { return *FPlugin->Effect(); }
  intptr_t Dispatch(int32_t Opcode, int32_t Index = 0, intptr_t Value = 0, void* Ptr = nullptr, float Opt = 0.0f) {
    return FPlugin->Dispatch(Opcode, Index, Value, Ptr, Opt);
  }

 private:
  QorHost::RecordingHost FHost;
  std::unique_ptr<QorHost::PluginInstance> FPlugin;
};

// A broken promise of the plug-in: says what and stops the run, so that the fuzzer keeps the input.
void Require(bool Condition, const char* What);
