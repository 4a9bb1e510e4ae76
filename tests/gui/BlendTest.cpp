// SPDX-License-Identifier: GPL-3.0-or-later
// Every blending kernel, bound in turn to each instruction-set level, against
// the two exact formula families (portable and vector).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/CaseName.h"
#include "dsp/Qor_Bindings.h"
#include "common/Qor_Exception.h"
#include "gui/Qor_GuiBlend.h"
#include "gui/Qor_GuiBlendVersions.h"

namespace {

// Pixels are written (A, R, G, B) like the figures they are checked against.
constexpr TPixel32 Pixel(int alpha, int red, int green, int blue) {
  // The braces fill the pixel's members in their order blue, green, red, alpha, which is the
  // reverse of the parameters.
  return {static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(red),
          static_cast<std::uint8_t>(alpha)};
}

std::string Describe(TPixel32 pixel) { return FormatText("(%d, %d, %d, %d)", pixel.A, pixel.R, pixel.G, pixel.B); }

// The two formula families, written per channel from their definitions.
int PortableTerm(int channel, int weight) { return (channel * weight + 128) >> 8; }
// The weights add up to 256, so weight 0 gives the back exactly, and equal front and back values
// come out unchanged. Weight 255 still leaves 1/256 of the back in the mix, so it does not give
// the front exactly.
int VectorMixChannel(int front, int back, int weight) { return (front * weight + back * (256 - weight) + 255) >> 8; }

// Alpha goes through the same mix as the colours; a caller that wants another alpha must set it
// afterwards.
template <class TChannelMix>
TPixel32 MixChannels(TPixel32 front, TPixel32 back, TChannelMix mix) {
  return Pixel(mix(front.A, back.A), mix(front.R, back.R), mix(front.G, back.G), mix(front.B, back.B));
}

// The two terms are rounded separately and their weights add up to 255. Front 255 at weight 128
// gives 128 and back 255 at weight 127 gives 127, together 255. At weight 255 a front of 255 would
// yield just 254, which is why the callers treat the end weights apart.
TPixel32 PortableMix(TPixel32 front, TPixel32 back, int weight) {
  return MixChannels(front, back, [weight](int f, int b) { return PortableTerm(f, weight) + PortableTerm(b, 255 - weight); });
}
TPixel32 VectorMix(TPixel32 front, TPixel32 back, int weight) {
  return MixChannels(front, back, [weight](int f, int b) { return VectorMixChannel(f, b, weight); });
}

TPixel32 Opaque(TPixel32 pixel) {
  pixel.A = 255;
  return pixel;
}

enum class TFamily { Portable, Vector };

// The families differ in alpha as well as in rounding: the portable result is made opaque, even
// for an invisible front, while the vector one mixes alpha like a colour. Alpha 128 over 255
// becomes 255 in the first and 192 in the second.
TPixel32 ExpectedBlend(TFamily family, TPixel32 front, TPixel32 back) {
  if (family == TFamily::Vector) return VectorMix(front, back, front.A);
  if (front.A == 255) return front;
  if (front.A == 0) return Opaque(back);
  return Opaque(PortableMix(front, back, front.A));
}

// In place, both families are exact at the ends. Alpha 0 keeps the background with its own alpha,
// where the portable BlendPixel would make it opaque, and alpha 255 stores the front, where the
// vector formula would let a trace of the back through.
TPixel32 ExpectedBlendInPlace(TFamily family, TPixel32 front, TPixel32 back) {
  if (front.A == 0) return back;
  if (front.A == 255) return front;
  return ExpectedBlend(family, front, back);
}

// The weight comes from the caller, so front.A is just another channel to mix and has no say in
// how strongly the front counts.
TPixel32 ExpectedCombine(TFamily family, TPixel32 front, TPixel32 back, int weight) {
  if (family == TFamily::Vector) return VectorMix(front, back, weight);
  if (weight == 0) return back;
  if (weight == 255) return front;
  return PortableMix(front, back, weight);
}

// The early returns matter for the vector family at weight 255, where its formula is not exact;
// the portable formula already has the same end cases.
TPixel32 ExpectedCombineInPlace(TFamily family, TPixel32 front, TPixel32 back, int weight) {
  if (weight == 0) return back;
  if (weight == 255) return front;
  return ExpectedCombine(family, front, back, weight);
}

// The order of the checks decides overlapping cases: with both alphas 0 the back is returned, and
// an opaque front wins over any back. An opaque back is handed to the blend formula, so the result
// depends on the family BlendPixel has at this level.
TPixel32 ExpectedMerge(TFamily blendFamily, TPixel32 front, TPixel32 back) {
  if (front.A == 255) return front;
  if (front.A == 0) return back;
  if (back.A == 0) return front;
  if (back.A == 255) return ExpectedBlend(blendFamily, front, back);
  // Coverage is the joint opacity scaled by 255 * 255. For alphas 128 and 128 it is 65025 - 127 *
  // 127 = 48896, which gives a result alpha of 191. The earlier returns rule out a front alpha of
  // 0, so the division below never meets a zero.
  const int coverage = 65025 - (255 - front.A) * (255 - back.A);
  const int share = front.A * 65025 / coverage;
  // Adding 255 - b keeps the product from going negative before the shift, and b + 1 - share takes
  // that offset out again. With share 170, front 255 over back 0 gives 339 + 1 - 170 = 170, and
  // front 0 over back 255 gives 0 + 256 - 170 = 86.
  const auto channel = [share](int f, int b) { return ((((f + 255 - b) * share + 127) >> 8) + b + 1 - share) & 0xFF; };
  return Pixel((coverage + 128) >> 8, channel(front.R, back.R), channel(front.G, back.G), channel(front.B, back.B));
}

struct TLevel {
  const char* Name;
  TProcessorFeatures Features;
};

// The last level offers both feature sets at once, which checks which of them takes precedence.
const TLevel Levels[] = {
    {"Portable", {}},
    {"Mmx", {pfMMX}},
    {"Sse2", {pfSSE2}},
    {"MmxAndSse2", {pfMMX, pfSSE2}},
};

class BlendKernels : public testing::TestWithParam<TLevel> {
 protected:
  void SetUp() override { BlendBindings().Rebind(GetParam().Features); }
  // The kernels are shared function pointers, not fixture members. Without this the last level
  // tested would stay bound for whatever runs next in the process.
  void TearDown() override { BlendBindings().RebindProcessorSpecific(); }

  // The version the binding rule must pick for one kernel at this level.
  template <class TFunction>
  TFunction ExpectedVersion(TFunction TBlendVersions::*kernel) const {
    // Later assignments win, so SSE2 goes before MMX and MMX before portable. A null entry means
    // that the level has no version of this kernel, and the earlier choice stands.
    TFunction chosen = PortableBlendVersions.*kernel;
    if (GetParam().Features.Contains(pfMMX) && MmxBlendVersions.*kernel) chosen = MmxBlendVersions.*kernel;
    if (GetParam().Features.Contains(pfSSE2) && Sse2BlendVersions.*kernel) chosen = Sse2BlendVersions.*kernel;
    return chosen;
  }
  template <class TFunction>
  TFamily FamilyOf(TFunction TBlendVersions::*kernel) const {
    // The family is decided per kernel and not per level: a kernel without a vector version still
    // follows the portable formula on a level with SSE2.
    return ExpectedVersion(kernel) == PortableBlendVersions.*kernel ? TFamily::Portable : TFamily::Vector;
  }

  // About a quarter of the pixels get alpha 0 and a quarter alpha 255. Left to chance, each would
  // turn up once in 256 pixels, and the special branches would hardly be reached.
  std::vector<TPixel32> RandomRow(std::size_t count) {
    std::vector<TPixel32> row(count);
    for (TPixel32& pixel : row) {
      pixel = TPixel32::FromARGB(static_cast<std::uint32_t>(FRandom()));
      // Make the special alphas frequent.
      const auto pick = FRandom() % 4;
      if (pick == 0) pixel.A = 0;
      if (pick == 1) pixel.A = 255;
    }
    return row;
  }

  // The fixed seed makes failures repeatable, and since each test has its own fixture object, its
  // numbers do not depend on the tests run before it.
  std::mt19937 FRandom{20261222};
};

TEST_P(BlendKernels, EveryEntryIsBoundToTheVersionOfItsLevel) {
  EXPECT_EQ(BlendPixel, ExpectedVersion(&TBlendVersions::BlendPixel));
  EXPECT_EQ(BlendPixelInPlace, ExpectedVersion(&TBlendVersions::BlendPixelInPlace));
  EXPECT_EQ(BlendPixelRun, ExpectedVersion(&TBlendVersions::BlendPixelRun));
  EXPECT_EQ(BlendPixelLine, ExpectedVersion(&TBlendVersions::BlendPixelLine));
  EXPECT_EQ(CombinePixel, ExpectedVersion(&TBlendVersions::CombinePixel));
  EXPECT_EQ(CombinePixelInPlace, ExpectedVersion(&TBlendVersions::CombinePixelInPlace));
  EXPECT_EQ(CombinePixelRun, ExpectedVersion(&TBlendVersions::CombinePixelRun));
  EXPECT_EQ(CombinePixelLine, ExpectedVersion(&TBlendVersions::CombinePixelLine));
  // The merge kernels are expected to stay portable at every level. Their results can still vary,
  // because merging onto an opaque background uses the bound blend.
  EXPECT_EQ(MergePixel, PortableBlendVersions.MergePixel);
  EXPECT_EQ(MergePixelInPlace, PortableBlendVersions.MergePixelInPlace);
  EXPECT_EQ(MergePixelLine, PortableBlendVersions.MergePixelLine);
  EXPECT_EQ(EndPixelBlending, ExpectedVersion(&TBlendVersions::EndPixelBlending));
}

TEST_P(BlendKernels, BlendEdgeCasesFollowTheFamily) {
  const bool vector = FamilyOf(&TBlendVersions::BlendPixel) == TFamily::Vector;
  struct TCase {
    TPixel32 Front, Back, Portable, Vector;
  };
  // In the last case the vector formula gives (0 * 255 + 255 * 1 + 255) >> 8 = 1, so opaque black
  // over white comes out as 1, not 0. In the second, the portable family turns an invisible pixel
  // over an invisible background opaque.
  const TCase cases[] = {
      {Pixel(128, 255, 0, 0), Pixel(255, 0, 0, 255), Pixel(255, 128, 0, 127), Pixel(192, 128, 0, 128)},
      {Pixel(0, 200, 100, 50), Pixel(0, 18, 52, 86), Pixel(255, 18, 52, 86), Pixel(0, 18, 52, 86)},
      {Pixel(255, 0, 0, 0), Pixel(255, 255, 255, 255), Pixel(255, 0, 0, 0), Pixel(255, 1, 1, 1)},
  };
  for (const TCase& test : cases) {
    const TPixel32 result = BlendPixel(test.Front, test.Back);
    EXPECT_EQ(result, vector ? test.Vector : test.Portable) << Describe(test.Front) << " over " << Describe(test.Back);
  }
  // The tests that call kernels end with this call, which is bound per level like the kernels
  // themselves.
  EndPixelBlending();
}

TEST_P(BlendKernels, OpaqueForegroundIsStoredExactlyInPlace) {
  const TPixel32 front = Pixel(255, 12, 34, 56);
  // White behind the front exposes a kernel that mixes instead of storing: the vector formula
  // would turn red 12 into (12 * 255 + 255 + 255) >> 8 = 13.
  TPixel32 single = Pixel(255, 255, 255, 255);
  BlendPixelInPlace(front, &single);
  EXPECT_EQ(single, front);
  std::vector<TPixel32> row(5, Pixel(7, 8, 9, 10));
  BlendPixelRun(front, row.data(), 5);
  for (const TPixel32& pixel : row) EXPECT_EQ(pixel, front);
  EndPixelBlending();
}

TEST_P(BlendKernels, CombineEdgeCases) {
  // Both families agree here, so no distinction is needed: (255 * 128 + 128) >> 8 and (255 * 128 +
  // 255) >> 8 are both 128.
  EXPECT_EQ(CombinePixel(Pixel(255, 255, 255, 255), Pixel(0, 0, 0, 0), 128), Pixel(128, 128, 128, 128));
  const std::vector<TPixel32> source = RandomRow(17);
  const std::vector<TPixel32> original = RandomRow(17);
  std::vector<TPixel32> destination = original;
  CombinePixelLine(source.data(), destination.data(), 17, 0);
  EXPECT_EQ(destination, original);
  // This continues on the row that weight 0 has just left unchanged. Weight 255 must copy the
  // source whole, alpha included, even where that alpha is 0.
  CombinePixelLine(source.data(), destination.data(), 17, 255);
  EXPECT_EQ(destination, source);
  EndPixelBlending();
}

TEST_P(BlendKernels, MergeEdgeCases) {
  EXPECT_EQ(MergePixel(Pixel(128, 255, 0, 0), Pixel(128, 0, 0, 255)), Pixel(191, 170, 0, 86));
  // Merging a colour with itself must not shift it: (255 * 170 + 127) >> 8 is 169, and 169 + 255 +
  // 1 - 170 is 255 again.
  EXPECT_EQ(MergePixel(Pixel(128, 255, 255, 255), Pixel(128, 255, 255, 255)), Pixel(191, 255, 255, 255));
  const TPixel32 front = Pixel(77, 1, 2, 3);
  EXPECT_EQ(MergePixel(front, Pixel(0, 9, 9, 9)), front);
  EXPECT_EQ(MergePixel(Pixel(0, 1, 2, 3), Pixel(40, 9, 9, 9)), Pixel(40, 9, 9, 9));
  // An opaque background goes through the bound blend of this level.
  const TPixel32 back = Pixel(255, 200, 100, 0);
  EXPECT_EQ(MergePixel(front, back), ExpectedBlend(FamilyOf(&TBlendVersions::BlendPixel), front, back));
  EndPixelBlending();
}

TEST_P(BlendKernels, RowKernelsWithoutPositiveCountTouchNothing) {
  const std::vector<TPixel32> source = RandomRow(4);
  const std::vector<TPixel32> original = RandomRow(4);
  // Negative counts must behave like 0, so a kernel may not take the count as unsigned or loop
  // until it equals zero.
  for (std::int32_t count : {0, -1, -100}) {
    std::vector<TPixel32> row = original;
    BlendPixelRun(Pixel(128, 1, 2, 3), row.data(), count);
    BlendPixelLine(source.data(), row.data(), count);
    CombinePixelRun(Pixel(128, 1, 2, 3), row.data(), count, 100);
    CombinePixelLine(source.data(), row.data(), count, 100);
    MergePixelLine(source.data(), row.data(), count);
    EXPECT_EQ(row, original) << "count " << count;
  }
  EndPixelBlending();
}

TEST_P(BlendKernels, SinglePixelKernelsMatchTheirFormulaForEveryWeight) {
  const TFamily blendFamily = FamilyOf(&TBlendVersions::BlendPixel);
  const TFamily inPlaceFamily = FamilyOf(&TBlendVersions::BlendPixelInPlace);
  const TFamily combineFamily = FamilyOf(&TBlendVersions::CombinePixel);
  const TFamily combineInPlaceFamily = FamilyOf(&TBlendVersions::CombinePixelInPlace);
  for (int weight = 0; weight < 256; ++weight) {
    for (int trial = 0; trial < 8; ++trial) {
      // The front starts with a random alpha for the combine checks, since there the weight is a
      // separate argument.
      TPixel32 front = TPixel32::FromARGB(static_cast<std::uint32_t>(FRandom()));
      const TPixel32 back = TPixel32::FromARGB(static_cast<std::uint32_t>(FRandom()));
      ASSERT_EQ(CombinePixel(front, back, weight), ExpectedCombine(combineFamily, front, back, weight))
          << Describe(front) << " " << Describe(back) << " weight " << weight;
      TPixel32 combined = back;
      CombinePixelInPlace(front, &combined, weight);
      ASSERT_EQ(combined, ExpectedCombineInPlace(combineInPlaceFamily, front, back, weight));
      // From here on the loop's weight becomes the front's alpha, so blending and merging also
      // pass through all 256 values, with eight random colour pairs each.
      front.A = static_cast<std::uint8_t>(weight);
      ASSERT_EQ(BlendPixel(front, back), ExpectedBlend(blendFamily, front, back)) << Describe(front) << " " << Describe(back);
      TPixel32 blended = back;
      BlendPixelInPlace(front, &blended);
      ASSERT_EQ(blended, ExpectedBlendInPlace(inPlaceFamily, front, back));
      ASSERT_EQ(MergePixel(front, back), ExpectedMerge(blendFamily, front, back));
    }
  }
  EndPixelBlending();
}

TEST_P(BlendKernels, RowKernelsMatchTheirFormulaPixelByPixel) {
  // 37 is odd and one more than a multiple of four, so a kernel that takes pixels in groups of two
  // or four has to handle a remainder too.
  constexpr std::int32_t Count = 37;
  const TFamily lineFamily = FamilyOf(&TBlendVersions::BlendPixelLine);
  const TFamily runFamily = FamilyOf(&TBlendVersions::BlendPixelRun);
  const TFamily combineLineFamily = FamilyOf(&TBlendVersions::CombinePixelLine);
  const TFamily combineRunFamily = FamilyOf(&TBlendVersions::CombinePixelInPlace);
  const TFamily blendFamily = FamilyOf(&TBlendVersions::BlendPixel);
  for (int weight = 0; weight < 256; ++weight) {
    const std::vector<TPixel32> source = RandomRow(Count);
    const std::vector<TPixel32> background = RandomRow(Count);
    TPixel32 front = TPixel32::FromARGB(static_cast<std::uint32_t>(FRandom()));
    front.A = static_cast<std::uint8_t>(weight);

    // Each kernel gets its own copy of the same background, as it overwrites its destination and
    // the untouched original is needed for the expected value.
    std::vector<TPixel32> line = background, run = background, combineLine = background, combineRun = background,
                          merged = background;
    BlendPixelLine(source.data(), line.data(), Count);
    BlendPixelRun(front, run.data(), Count);
    CombinePixelLine(source.data(), combineLine.data(), Count, weight);
    CombinePixelRun(front, combineRun.data(), Count, weight);
    MergePixelLine(source.data(), merged.data(), Count);
    for (std::int32_t index = 0; index < Count; ++index) {
      const TPixel32 back = background[index];
      // Row kernels are held to the in-place formula, not to that of BlendPixel: alpha 0 leaves a
      // pixel alone and alpha 255 stores it exactly.
      ASSERT_EQ(line[index], ExpectedBlendInPlace(lineFamily, source[index], back)) << "weight " << weight;
      ASSERT_EQ(run[index], ExpectedBlendInPlace(runFamily, front, back)) << "weight " << weight;
      ASSERT_EQ(combineLine[index], ExpectedCombineInPlace(combineLineFamily, source[index], back, weight));
      ASSERT_EQ(combineRun[index], ExpectedCombineInPlace(combineRunFamily, front, back, weight));
      // The family passed is that of BlendPixel, because it decides the result wherever the
      // background is opaque.
      ASSERT_EQ(merged[index], ExpectedMerge(blendFamily, source[index], back));
    }
  }
  EndPixelBlending();
}

INSTANTIATE_TEST_SUITE_P(AllLevels, BlendKernels, testing::ValuesIn(Levels), CaseName);

TEST(AlphaWeightTable, HoldsEightLanesOfEachWeightAligned) {
  // Aligned SSE2 loads fault on an address that is not a multiple of 16.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(AlphaWeightTable) % 16, 0u);
  // The entry for weight 255 doubles as the + 255 that the vector formula adds before its shift.
  EXPECT_EQ(RoundingBias, &AlphaWeightTable[255]);
  for (int weight = 0; weight < 256; ++weight)
    for (std::uint16_t lane : AlphaWeightTable[weight].Lanes) ASSERT_EQ(lane, weight);
}

TEST(BlendBindingList, HoldsTheTwelveKernels) {
  // These are the addresses of the pointer variables, not of the functions they currently point
  // to, so the lookup does not depend on the bound level.
  const void* entries[] = {&EndPixelBlending,    &BlendPixel,       &BlendPixelInPlace, &BlendPixelRun,
                           &BlendPixelLine,      &CombinePixel,     &CombinePixelInPlace, &CombinePixelRun,
                           &CombinePixelLine,    &MergePixel,       &MergePixelInPlace, &MergePixelLine};
  // Together with the lookups below, the equal count shows that the list holds these entries and
  // no further ones.
  ASSERT_EQ(BlendBindings().Count(), std::size(entries));
  for (const void* entry : entries) EXPECT_NE(BlendBindings().GetBindingByPointer(entry), nullptr);
}

}  // namespace
