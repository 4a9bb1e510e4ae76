// SPDX-License-Identifier: GPL-3.0-or-later
// A small LV2 host on lilv for the tests: a world that knows the build's
// bundle alone, and plug-in instances made from it, driven block by block.
#pragma once

#include <lilv/lilv.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/blackbox/effect/PhaseEffect.h"

// Where the build put the bundle.
inline constexpr const char* kLv2Bundle = QOR_LV2_BUNDLE;
inline constexpr const char* kStereoUri = "urn:qor-audio-project:rotaphon:stereo";
inline constexpr const char* kMonoUri = "urn:qor-audio-project:rotaphon:mono";

// What one control port declares.
struct TLv2ControlPort {
  uint32_t Index;
  std::string Symbol;
  std::string Name;
  float Default;
  float Minimum;
  float Maximum;
  bool Toggled;
  // The unit's URI, empty without one.
  std::string Unit;
};

class TLv2World {
 public:
  explicit TLv2World(const std::string& Bundle = kLv2Bundle);
  ~TLv2World();
  TLv2World(const TLv2World&) = delete;
  TLv2World& operator=(const TLv2World&) = delete;

  // Null when the bundle has no plug-in of that URI.
  const LilvPlugin* Plugin(const std::string& Uri) const;
  // The index of the plug-in's port of that symbol; raises std::runtime_error without one.
  uint32_t PortIndex(const std::string& Uri, const std::string& Symbol) const;
  // A node of this world, freed with it.
  const LilvNode* Node(const std::string& Uri);

 private:
  LilvWorld* FWorld;
  std::map<std::string, LilvNode*> FNodes;
};

class TLv2Instance {
 public:
  // Instantiated at the rate with the given features (none, as lv2apply passes) and activated.
  TLv2Instance(TLv2World& World, const std::string& Uri, const LV2_Feature* const* Features = nullptr,
               double SampleRate = kDefaultSampleRate);
  ~TLv2Instance();
  TLv2Instance(const TLv2Instance&) = delete;
  TLv2Instance& operator=(const TLv2Instance&) = delete;

  const std::vector<TLv2ControlPort>& Controls() const { return FControls; }
  std::size_t AudioInputs() const { return FAudioInputs.size(); }
  std::size_t AudioOutputs() const { return FAudioOutputs.size(); }

  // The value a control input port holds from the next run on.
  void Set(const std::string& Symbol, float Value);
  // What the plug-in wrote to its latency port at the last run.
  float Latency() const { return FLatency; }

  // Runs the streams in blocks of BlockSize frames, each block's buffers
  // connected anew; InPlace connects each output to its input's buffer.
  // Before block n, the changes Changes[n] are set.
  TChannels Process(const TChannels& Input, std::size_t BlockSize, bool InPlace = false,
                    const std::map<std::size_t, std::pair<std::string, float>>& Changes = {});

 private:
  LilvInstance* FInstance;
  std::vector<TLv2ControlPort> FControls;
  // Every control port's value, by port index.
  std::vector<float> FValues;
  std::vector<uint32_t> FAudioInputs;
  std::vector<uint32_t> FAudioOutputs;
  float FLatency = -1.0f;
};
