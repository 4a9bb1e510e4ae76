// SPDX-License-Identifier: GPL-3.0-or-later
// The bundle's two plug-ins through a lilv host, against the VST 2.4 builds
// through our VST host: what they declare, and bit for bit what they render.
#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>
#include <sstream>

#include "tests/blackbox/lv2/Lv2TestHost.h"
#include "tests/support/CaseName.h"

namespace {

constexpr const char* kPhase = "phase";
constexpr const char* kSuppressRinging = "suppress_ringing";
constexpr const char* kLowEnd = "low_end";
constexpr const char* kDegree = "http://lv2plug.in/ns/extensions/units#degree";
// Long enough for the delay and the whole kernel to pass.
constexpr std::size_t kFrames = 6000;
constexpr unsigned kSeed = 22;

struct TLv2Build {
  const char* Name;
  TPhaseBuild Vst;
  const char* Uri;
};
const TLv2Build kBuilds[] = {{"Stereo", kStereoBuild, kStereoUri}, {"Mono", kMonoBuild, kMonoUri}};
void PrintTo(const TLv2Build& Build, std::ostream* Out) { *Out << Build.Name; }

TLv2World& World() {
  static TLv2World Loaded;
  return Loaded;
}

TChannels Noise(int Channels) {
  TChannels Streams;
  for (int Channel = 0; Channel < Channels; ++Channel)
    Streams.push_back(RandomSignal(kFrames, kSeed + static_cast<unsigned>(Channel)));
  return Streams;
}

// The VST build's phase as a user types it: the real value, with no normalised step between.
void SetVstPhase(TPhaseEffect& Effect, float Degrees) {
  std::ostringstream Text;
  Text << Degrees;
  std::string Typed = Text.str();
  Effect.Plugin().Dispatch(QorHost::effString2Parameter, 0, 0, Typed.data());
}

// What a full host offers: URIs mapped to numbers, and the options with the largest block.
class THostFeatures {
 public:
  explicit THostFeatures(int32_t MaxBlockLength) : FMaxBlockLength(MaxBlockLength) {
    FOptions = {{LV2_OPTIONS_INSTANCE, 0, Map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), Map(LV2_ATOM__Int),
                 &FMaxBlockLength},
                {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    FOptionsFeature.data = FOptions.data();
  }
  THostFeatures(const THostFeatures&) = delete;
  THostFeatures& operator=(const THostFeatures&) = delete;

  const LV2_Feature* const* Features() const { return FFeatures; }

 private:
  static LV2_URID MapUri(LV2_URID_Map_Handle Handle, const char* Uri) {
    return static_cast<THostFeatures*>(Handle)->Map(Uri);
  }
  LV2_URID Map(const std::string& Uri) {
    const auto Known = std::find(FUris.begin(), FUris.end(), Uri);
    if (Known == FUris.end()) return FUris.push_back(Uri), static_cast<LV2_URID>(FUris.size());
    return static_cast<LV2_URID>(Known - FUris.begin() + 1);
  }

  int32_t FMaxBlockLength;
  std::vector<std::string> FUris;
  LV2_URID_Map FMap{this, &MapUri};
  std::vector<LV2_Options_Option> FOptions;
  LV2_Feature FMapFeature{LV2_URID__map, &FMap};
  LV2_Feature FOptionsFeature{LV2_OPTIONS__options, nullptr};
  const LV2_Feature* FFeatures[3] = {&FMapFeature, &FOptionsFeature, nullptr};
};

class Lv2Build : public testing::TestWithParam<TLv2Build> {};

// The plug-in needs no feature (lv2apply passes none); a host's URID map and block options change nothing it renders.
TEST_P(Lv2Build, RendersTheSameWithAHostsFeatures) {
  constexpr int32_t kMaxBlock = 256;
  const THostFeatures Host(kMaxBlock);
  const TChannels Input = Noise(GetParam().Vst.Channels);
  TLv2Instance WithFeatures(World(), GetParam().Uri, Host.Features()), Without(World(), GetParam().Uri);
  EXPECT_EQ(WithFeatures.Process(Input, kMaxBlock), Without.Process(Input, kMaxBlock));
}

TEST_P(Lv2Build, IsFoundByItsUriWithTheVstBuildsNamesAndChannels) {
  const LilvPlugin* Plugin = World().Plugin(GetParam().Uri);
  ASSERT_NE(Plugin, nullptr);
  TPhaseEffect Vst(GetParam().Vst);
  LilvNode* Name = lilv_plugin_get_name(Plugin);
  LilvNode* Maintainer = lilv_plugin_get_author_name(Plugin);
  EXPECT_EQ(lilv_node_as_string(Name), Vst.Plugin().EffectName());
  EXPECT_EQ(lilv_node_as_string(Maintainer), Vst.Plugin().VendorString());
  lilv_node_free(Name);
  lilv_node_free(Maintainer);
  TLv2Instance Lv2(World(), GetParam().Uri);
  EXPECT_EQ(Lv2.AudioInputs(), static_cast<std::size_t>(Vst.Effect().numInputs));
  EXPECT_EQ(Lv2.AudioOutputs(), static_cast<std::size_t>(Vst.Effect().numOutputs));
}

// Names, ranges, defaults, units and switches: each port as the VST build's parameter of its place.
TEST_P(Lv2Build, ControlPortsAreTheVstBuildsParameters) {
  TPhaseEffect Vst(GetParam().Vst);
  TLv2Instance Lv2(World(), GetParam().Uri);
  const auto& Controls = Lv2.Controls();
  ASSERT_EQ(Controls.size(), static_cast<std::size_t>(Vst.Effect().numParams));
  std::set<std::string> Symbols;
  for (int32_t Index = 0; Index < Vst.Effect().numParams; ++Index) {
    const TLv2ControlPort& Port = Controls[static_cast<std::size_t>(Index)];
    SCOPED_TRACE(Port.Symbol);
    EXPECT_TRUE(Symbols.insert(Port.Symbol).second);
    EXPECT_EQ(Port.Name, Vst.Plugin().ParameterName(Index));
    const auto Properties = Vst.Plugin().ParameterProperties(Index);
    ASSERT_TRUE(Properties);
    const bool Switch = (Properties->flags & QorHost::kVstParameterIsSwitch) != 0;
    EXPECT_EQ(Port.Toggled, Switch);
    EXPECT_EQ(Port.Unit == kDegree, Vst.Plugin().ParameterLabel(Index) == "\xC2\xB0");
    const float Normalised = Vst.Plugin().Parameter(Index);
    if (Switch) {
      EXPECT_EQ(Port.Minimum, 0.0f);
      EXPECT_EQ(Port.Maximum, 1.0f);
    } else {
      Vst.Plugin().SetParameter(Index, 0.0f);
      EXPECT_EQ(Port.Minimum, std::strtof(Vst.Plugin().ParameterDisplay(Index).c_str(), nullptr));
      Vst.Plugin().SetParameter(Index, 1.0f);
      EXPECT_EQ(Port.Maximum, std::strtof(Vst.Plugin().ParameterDisplay(Index).c_str(), nullptr));
    }
    EXPECT_FLOAT_EQ(Port.Default, Port.Minimum + Normalised * (Port.Maximum - Port.Minimum));
  }
  EXPECT_EQ(Controls[0].Symbol, kPhase);
  EXPECT_EQ(Controls[1].Symbol, kSuppressRinging);
}

// At every rate and low end, and after a switch while running: the port follows the record.
TEST_P(Lv2Build, LatencyPortIsTheVstBuildsInitialDelay) {
  const TChannels Input = Noise(GetParam().Vst.Channels);
  for (const float Rate : {44100.0f, 96000.0f, 192000.0f}) {
    SCOPED_TRACE(testing::Message() << Rate << " Hz");
    TPhaseEffect Vst(GetParam().Vst, Rate);
    TLv2Instance Lv2(World(), GetParam().Uri, nullptr, Rate);
    for (const bool Extended : {false, true, false}) {
      SCOPED_TRACE(testing::Message() << "low end " << Extended);
      Vst.SetExtendedLowEnd(Extended);
      Lv2.Set(kLowEnd, Extended ? 1.0f : 0.0f);
      Lv2.Process(Input, 64);
      EXPECT_EQ(Lv2.Latency(), static_cast<float>(Vst.Effect().initialDelay));
    }
  }
}

// Changes between blocks take effect where they do in the VST build; each
// block also comes in buffers of its own.
TEST_P(Lv2Build, ParameterChangesBetweenBlocksRenderAsInTheVstBuild) {
  const TChannels Input = Noise(GetParam().Vst.Channels);
  constexpr std::size_t kBlock = 300;
  const std::map<std::size_t, std::pair<std::string, float>> Changes = {
      {3, {kPhase, 200.0f}},         {6, {kSuppressRinging, 1.0f}}, {9, {kPhase, 10.5f}},
      {12, {kSuppressRinging, 0.0f}}, {15, {kLowEnd, 1.0f}}};
  // The switches' VST parameters, whose normalised values are the ports' own.
  const std::map<std::string, int32_t> Switches = {{kSuppressRinging, 1}, {kLowEnd, 2}};
  TLv2Instance Lv2(World(), GetParam().Uri);
  const TChannels Lv2Output = Lv2.Process(Input, kBlock, false, Changes);

  TPhaseEffect Vst(GetParam().Vst);
  TChannels VstOutput(Input.size());
  for (std::size_t Block = 0; Block * kBlock < kFrames; ++Block) {
    if (const auto Change = Changes.find(Block); Change != Changes.end()) {
      const auto& [Symbol, Value] = Change->second;
      if (Symbol == kPhase) SetVstPhase(Vst, Value);
      else Vst.Plugin().SetParameter(Switches.at(Symbol), Value);
    }
    TChannels Piece;
    for (const auto& Stream : Input)
      Piece.emplace_back(Stream.begin() + static_cast<std::ptrdiff_t>(Block * kBlock),
                         Stream.begin() + static_cast<std::ptrdiff_t>(std::min(kFrames, (Block + 1) * kBlock)));
    const TChannels Rendered = Vst.Process(Piece, kBlock);
    for (std::size_t Channel = 0; Channel < Input.size(); ++Channel)
      VstOutput[Channel].insert(VstOutput[Channel].end(), Rendered[Channel].begin(), Rendered[Channel].end());
  }
  EXPECT_EQ(Lv2Output, VstOutput);
}

// NaN and infinite samples are silence in both, and what follows them is untouched.
TEST_P(Lv2Build, NonFiniteInputRendersAsInTheVstBuild) {
  TChannels Input = Noise(GetParam().Vst.Channels);
  for (auto& Stream : Input) {
    Stream[100] = std::numeric_limits<float>::quiet_NaN();
    Stream[2000] = std::numeric_limits<float>::infinity();
    Stream[2001] = -std::numeric_limits<float>::infinity();
  }
  TLv2Instance Lv2(World(), GetParam().Uri);
  TPhaseEffect Vst(GetParam().Vst);
  const TChannels Output = Lv2.Process(Input, 128);
  EXPECT_EQ(Output, Vst.Process(Input, 128));
  for (const auto& Stream : Output)
    EXPECT_TRUE(std::all_of(Stream.begin(), Stream.end(), [](float Sample) { return std::isfinite(Sample); }));
}

// Port values beyond a port's range play as its nearest end; one that is no number changes nothing.
TEST_P(Lv2Build, ValuesOutsideAPortsRangeAreClamped) {
  struct TCase {
    const char* Symbol;
    float Given;
    float Plays;
  };
  const TCase Cases[] = {{kPhase, 400.0f, 360.0f},
                         {kPhase, -30.0f, 0.0f},
                         {kPhase, std::numeric_limits<float>::quiet_NaN(), 45.0f},
                         {kPhase, std::numeric_limits<float>::infinity(), 360.0f},
                         {kSuppressRinging, 5.0f, 1.0f},
                         {kSuppressRinging, -1.0f, 0.0f},
                         {kLowEnd, 3.0f, 1.0f}};
  const TChannels Input = Noise(GetParam().Vst.Channels);
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.Symbol << " = " << Case.Given);
    TLv2Instance Given(World(), GetParam().Uri), Plays(World(), GetParam().Uri);
    Given.Set(Case.Symbol, Case.Given);
    Plays.Set(Case.Symbol, Case.Plays);
    EXPECT_EQ(Given.Process(Input, 512), Plays.Process(Input, 512));
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, Lv2Build, testing::ValuesIn(kBuilds), CaseName);

// Every angle with both values of each switch at every block size, LV2 against VST.
class Lv2Rendering : public testing::TestWithParam<std::tuple<TLv2Build, std::size_t>> {};

TEST_P(Lv2Rendering, IsBitIdenticalToTheVstBuild) {
  const auto& [Build, BlockSize] = GetParam();
  const TChannels Input = Noise(Build.Vst.Channels);
  for (const float Degrees : {0.0f, 45.0f, 90.0f, 123.5f, 180.0f, 270.0f, 360.0f}) {
    for (const bool Suppress : {false, true}) {
      for (const bool Extended : {false, true}) {
        SCOPED_TRACE(testing::Message() << Degrees << " degrees, suppress ringing " << Suppress << ", low end "
                                        << Extended);
        TPhaseEffect Vst(Build.Vst);
        SetVstPhase(Vst, Degrees);
        Vst.SetSuppressRinging(Suppress);
        Vst.SetExtendedLowEnd(Extended);
        const TChannels Expected = Vst.Process(Input, BlockSize);
        // The host may also hand one buffer for an input and its output.
        for (const bool InPlace : {false, true}) {
          TLv2Instance Lv2(World(), Build.Uri);
          Lv2.Set(kPhase, Degrees);
          Lv2.Set(kSuppressRinging, Suppress ? 1.0f : 0.0f);
          Lv2.Set(kLowEnd, Extended ? 1.0f : 0.0f);
          EXPECT_EQ(Lv2.Process(Input, BlockSize, InPlace), Expected) << (InPlace ? "in place" : "");
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, Lv2Rendering,
                         testing::Combine(testing::ValuesIn(kBuilds), testing::Values(1, 37, 128, 4096)),
                         [](const auto& Info) {
                           return std::string(std::get<0>(Info.param).Name) + "Blocks" +
                                  std::to_string(std::get<1>(Info.param));
                         });

}  // namespace
