// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "dsp/Qor_Bindings.h"
#include "dsp/Qor_ProcessorInfo.h"

namespace {

// The bit number must be below 32, the width of the shifted value.
constexpr std::uint32_t Bit(unsigned bit) { return 1u << bit; }

// A processor described by its CPUID answers.
class TRecordedCpuid final : public TCpuid {
 public:
  // CPUID leaf 0 spreads the vendor string over EBX, EDX and ECX in that order, so "GenuineIntel"
  // is stored as "Genu", "ineI" and "ntel". The string must have at least 12 characters.
  TRecordedCpuid(const char* vendor, std::uint32_t highestLeaf) {
    TCpuidRegisters& leaf = FLeaves[0];
    leaf.Eax = highestLeaf;
    std::memcpy(&leaf.Ebx, vendor, 4);
    std::memcpy(&leaf.Edx, vendor + 4, 4);
    std::memcpy(&leaf.Ecx, vendor + 8, 4);
  }

  // Replaces all four registers of the leaf. Callers list them as EAX, EBX, ECX, EDX; setting leaf
  // 0 this way would wipe the vendor string.
  void Set(std::uint32_t leaf, TCpuidRegisters registers) { FLeaves[leaf] = registers; }
  // EDX comes before ECX in the parameters, but after it in the registers. The flags are recorded
  // only if the highest leaf reaches 0x80000001; with 0x80000000 they are dropped and that leaf
  // reads as empty.
  void SetExtendedLeaves(std::uint32_t highest, std::uint32_t edx = 0, std::uint32_t ecx = 0) {
    FLeaves[0x80000000u].Eax = highest;
    if (highest >= 0x80000001u) FLeaves[0x80000001u] = {0, 0, ecx, edx};
  }

  bool FAvailable = true;
  // With the default of 0 no register state counts as enabled, so a test that expects AVX has to
  // set it.
  std::uint64_t FRegisterStates = 0;

  bool Available() const override { return FAvailable; }
  // A leaf that was not recorded answers with default registers instead of failing, so tests set
  // only the leaves they care about.
  TCpuidRegisters Query(std::uint32_t leaf) const override {
    const auto found = FLeaves.find(leaf);
    return found == FLeaves.end() ? TCpuidRegisters{} : found->second;
  }
  std::uint64_t EnabledRegisterStates() const override { return FRegisterStates; }

 private:
  std::map<std::uint32_t, TCpuidRegisters> FLeaves;
};

// Leaf-1 words of a processor with everything up to SSE4.2 and AVX.
constexpr std::uint32_t RichEdx = Bit(0) | Bit(15) | Bit(23) | Bit(25) | Bit(26);
// The last bit is the AVX flag. It has no effect on its own, because OSXSAVE is kept out of this
// word and tests add it explicitly.
constexpr std::uint32_t RichEcx = Bit(0) | Bit(9) | Bit(19) | Bit(20) | Bit(28);
constexpr std::uint32_t OSXSAVE = Bit(27);
// Bit 2 is the YMM state and the two bits below it are the x87 and XMM states, so 0x3 describes a
// system that does not save YMM registers.
constexpr std::uint64_t XmmAndYmmStates = 0x7;

TProcessorFeatures FeaturesFor(const TRecordedCpuid& cpuid) { return FeaturesOf(TProcessorInfo(cpuid)); }

}  // namespace

TEST(ProcessorInfo, VendorStringChoosesTheReader) {
  // VIA and Transmeta are each known under two strings. The lower-case Intel string must fall
  // through to the unknown reader, so matching is case-sensitive.
  const struct {
    const char* Vendor;
    const char* ReaderName;
    TCPUType CPUType;
  } cases[] = {
      {"GenuineIntel", "Intel", ctIntel},       {"AuthenticAMD", "AMD", ctAMD},
      {"CyrixInstead", "Cyrix", ctCyrix},       {"CentaurHauls", "VIA", ctVIA},
      {"VIA VIA VIA ", "VIA", ctVIA},           {"TransmetaCPU", "Transmeta", ctTransmeta},
      {"GenuineTMx86", "Transmeta", ctTransmeta}, {"SiS SiS SiS ", "Unknown", ctUnknown},
      {"Geode by NSC", "Unknown", ctUnknown},   {"genuineintel", "Unknown", ctUnknown},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.Vendor);
    const TRecordedCpuid cpuid(expected.Vendor, 1);
    const TProcessorInfo info(cpuid);
    EXPECT_EQ(info.VendorString(), expected.Vendor);
    // This has to stop the test on failure, since the next line dereferences the pointer.
    ASSERT_NE(info.Features(), nullptr);
    EXPECT_STREQ(info.Features()->VendorName(), expected.ReaderName);
    EXPECT_EQ(info.CPUType(), expected.CPUType);
  }
}

TEST(ProcessorInfo, UnknownVendorReportsNoExtensionsWhateverItsFeatureWord) {
  TRecordedCpuid cpuid("SiS SiS SiS ", 1);
  cpuid.Set(1, {0, 0, RichEcx | OSXSAVE, RichEdx});
  // The extended flags and register states are filled in as well, so no source of flags is empty
  // and the empty result can only come from the vendor.
  cpuid.SetExtendedLeaves(0x80000001u, Bit(22) | Bit(30) | Bit(31), Bit(6) | Bit(11));
  cpuid.FRegisterStates = XmmAndYmmStates;
  const TProcessorInfo info(cpuid);
  // The raw feature word is still passed through; only its decoding into extensions is withheld.
  EXPECT_EQ(info.Features()->Features(), RichEdx);
  EXPECT_FALSE(info.HasMMX());
  EXPECT_TRUE(FeaturesOf(info).Empty());
}

TEST(ProcessorInfo, WithoutCpuidEverythingIsAbsent) {
  TRecordedCpuid cpuid("GenuineIntel", 1);
  cpuid.Set(1, {0, 0, RichEcx, RichEdx});
  // The recorded leaves stay in place, so the empty results follow from this switch alone. It is
  // set before the info object is built.
  cpuid.FAvailable = false;
  const TProcessorInfo info(cpuid);
  EXPECT_EQ(info.VendorString(), "");
  // There is no reader at all here, unlike for an unknown vendor, so callers must check the
  // pointer before using it.
  EXPECT_EQ(info.Features(), nullptr);
  EXPECT_EQ(info.Family(), 0);
  EXPECT_TRUE(FeaturesOf(info).Empty());
}

TEST(ProcessorInfo, ExtensionFlagsFollowEachVendorsTable) {
  // pfAVX is missing although RichEcx carries its flag, because neither OSXSAVE nor the register
  // states are set in this test.
  const TProcessorFeatures intelFlags = {pfMMX, pfCMOV, pfSSE, pfSSE2, pfSSE3, pfSSE3x, pfSSE4A, pfSSE4B};
  // The leaf 1 words are the same in every row, so differences come from the vendor and the
  // extended leaf. pfSSE4A shows this: Intel gets it from leaf 1, while AMD gets it only when the
  // extended leaf supplies it.
  const struct {
    const char* Name;
    const char* Vendor;
    std::uint32_t HighestExtendedLeaf;
    std::uint32_t ExtendedEdx;
    std::uint32_t ExtendedEcx;
    TProcessorFeatures Expected;
  } cases[] = {
      {"Intel without extended leaves", "GenuineIntel", 0, 0, 0, intelFlags},
      {"Intel ignores AMD's extended flags", "GenuineIntel", 0x80000001u, Bit(22) | Bit(31), Bit(6), intelFlags},
      {"AMD reads 3DNow, extended MMX, SSE4A and SSE5 from the extended leaf", "AuthenticAMD", 0x80000001u,
       Bit(22) | Bit(30) | Bit(31), Bit(6) | Bit(11),
       {pfMMX, pfCMOV, pfEMMX, pf3DNow, pf3DNowExt, pfSSE, pfSSE2, pfSSE3, pfSSE4A, pfSSE5}},
      {"AMD without extended leaves", "AuthenticAMD", 0, 0, 0, {pfMMX, pfCMOV, pfSSE, pfSSE2, pfSSE3}},
      {"Cyrix takes its feature word from the extended leaf", "CyrixInstead", 0x80000001u, Bit(23), 0, {pfMMX}},
      {"Cyrix without extended leaves uses leaf 1", "CyrixInstead", 0, 0, 0, {pfMMX, pfCMOV}},
      {"Cyrix with only the extended base leaf has no feature word", "CyrixInstead", 0x80000000u, Bit(23), 0, {}},
      {"VIA without extended leaves", "CentaurHauls", 0, 0, 0, {pfMMX, pfCMOV, pfSSE}},
      {"VIA with extended leaves has no feature word", "CentaurHauls", 0x80000001u, RichEdx, 0, {}},
      {"Transmeta", "TransmetaCPU", 0x80000001u, Bit(31), 0, {pfMMX, pfCMOV}},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.Name);
    TRecordedCpuid cpuid(entry.Vendor, 1);
    cpuid.Set(1, {0, 0, RichEcx, RichEdx});
    cpuid.SetExtendedLeaves(entry.HighestExtendedLeaf, entry.ExtendedEdx, entry.ExtendedEcx);
    // Comparing the whole masks makes a surplus flag fail just as a missing one does.
    EXPECT_EQ(FeaturesFor(cpuid).Bits(), entry.Expected.Bits());
  }
}

TEST(ProcessorInfo, VIAReadsThreeDNowFromItsFeatureWord) {
  TRecordedCpuid cpuid("VIA VIA VIA ", 1);
  // No extended leaves are recorded, so the word comes from leaf 1 and bit 31 is read there as
  // 3DNow. AMD takes the same bit from leaf 0x80000001.
  cpuid.Set(1, {0, 0, 0, Bit(23) | Bit(31)});
  EXPECT_EQ(FeaturesFor(cpuid), (TProcessorFeatures{pfMMX, pf3DNow}));
}

TEST(ProcessorInfo, AVXNeedsTheOperatingSystemsRegisterStates) {
  // The first row meets all three conditions and each later row takes away one of them, so a check
  // that was dropped would fail exactly one row.
  const struct {
    const char* Name;
    std::uint32_t Ecx;
    std::uint64_t RegisterStates;
    bool Expected;
  } cases[] = {
      {"flag, OS support and YMM state", RichEcx | OSXSAVE, XmmAndYmmStates, true},
      {"flag without OSXSAVE", RichEcx, XmmAndYmmStates, false},
      {"flag with OSXSAVE but YMM state not saved", RichEcx | OSXSAVE, 0x3, false},
      {"no flag", OSXSAVE, XmmAndYmmStates, false},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.Name);
    TRecordedCpuid cpuid("GenuineIntel", 1);
    cpuid.Set(1, {0, 0, entry.Ecx, RichEdx});
    cpuid.FRegisterStates = entry.RegisterStates;
    EXPECT_EQ(FeaturesFor(cpuid).Contains(pfAVX), entry.Expected);
  }
}

TEST(ProcessorInfo, AVX2AndFMAAreReadForEveryKnownVendor) {
  constexpr std::uint32_t leafSevenAvx2 = Bit(5);
  constexpr std::uint32_t fma = Bit(12);
  // AVX2 depends on leaf 7 and FMA on leaf 1, which is why a highest leaf of 6 removes the first
  // and keeps the second. Both are lost when the YMM state is not saved.
  const struct {
    const char* Name;
    const char* Vendor;
    std::uint32_t HighestLeaf;
    std::uint32_t Ecx;
    std::uint64_t RegisterStates;
    bool AVX2;
    bool FMA;
  } cases[] = {
      {"AMD with both", "AuthenticAMD", 7, RichEcx | OSXSAVE | fma, XmmAndYmmStates, true, true},
      {"Intel with both", "GenuineIntel", 13, RichEcx | OSXSAVE | fma, XmmAndYmmStates, true, true},
      {"leaf 7 not reported", "AuthenticAMD", 6, RichEcx | OSXSAVE | fma, XmmAndYmmStates, false, true},
      {"YMM state not saved", "AuthenticAMD", 7, RichEcx | OSXSAVE | fma, 0x3, false, false},
      {"unknown vendor", "HygonGenuine", 7, RichEcx | OSXSAVE | fma, XmmAndYmmStates, false, false},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.Name);
    TRecordedCpuid cpuid(entry.Vendor, entry.HighestLeaf);
    cpuid.Set(1, {0, 0, entry.Ecx, RichEdx});
    // Leaf 7 is recorded even in the row whose highest leaf is 6, so the reader has to respect the
    // reported maximum rather than rely on an empty answer.
    cpuid.Set(7, {0, leafSevenAvx2, 0, 0});
    cpuid.FRegisterStates = entry.RegisterStates;
    const TProcessorFeatures features = FeaturesFor(cpuid);
    EXPECT_EQ(features.Contains(pfAVX2), entry.AVX2);
    EXPECT_EQ(features.Contains(pfFMA), entry.FMA);
  }
}

TEST(ProcessorInfo, LeafOneWordsAreSplitIntoTheirFields) {
  // Family 6, model 0xA, stepping 7, type 1, extended model 9, extended family 0x12.
  constexpr std::uint32_t signature = 0x7 | (0xA << 4) | (0x6 << 8) | (0x1 << 12) | (0x9 << 16) | (0x12 << 20);
  // The four bytes, from the lowest, are brand 0x21, flush size 0x08, core count 0 and APIC ID
  // 0x5C, which makes 0x5C000821. The top byte is below 0x80, so the shift stays within a signed
  // int.
  constexpr std::uint32_t brandWord = 0x21 | (0x08 << 8) | (0x00 << 16) | (0x5C << 24);
  TRecordedCpuid intel("GenuineIntel", 1);
  // Bit 28 is the hyper-threading flag, needed for the core count check below.
  intel.Set(1, {signature, brandWord, 0x1234, RichEdx | Bit(28)});
  const TProcessorInfo info(intel);
  EXPECT_EQ(info.Stepping(), 0x7);
  EXPECT_EQ(info.Model(), 0xA);
  // The fields are expected raw: the family stays 6 and is not combined with the extended family
  // 0x12.
  EXPECT_EQ(info.Family(), 0x6);
  EXPECT_EQ(info.ProcessorType(), 0x1);
  EXPECT_EQ(info.ExtendedModel(), 0x9);
  EXPECT_EQ(info.ExtendedFamily(), 0x12);
  EXPECT_EQ(info.ExFeatures(), 0x1234u);
  EXPECT_EQ(info.BrandID(), 0x21);
  // This is the byte as reported; CPUID counts the flush line in units of 8 bytes, so 8 stands for
  // 64 bytes.
  EXPECT_EQ(info.FlushLineSize(), 0x08);
  EXPECT_EQ(info.APICID(), 0x5C);
  EXPECT_EQ(info.LogicalCore(), 1) << "a zero count with hyper-threading reads as one core";

  // The Intel-only words stay 0 for other vendors.
  TRecordedCpuid amd("AuthenticAMD", 1);
  // The registers equal those of the Intel case, so the zeros below depend on the vendor alone.
  amd.Set(1, {signature, brandWord, 0x1234, RichEdx | Bit(28)});
  const TProcessorInfo other(amd);
  EXPECT_EQ(other.Family(), 0x6);
  EXPECT_EQ(other.BrandID(), 0);
  EXPECT_EQ(other.ExFeatures(), 0u);
}

TEST(ProcessorInfo, HighestLeafZeroLeavesTheFeatureWordsEmpty) {
  TRecordedCpuid cpuid("GenuineIntel", 0);
  // Leaf 1 holds a signature of family 6 and a full set of flags, but a highest leaf of 0 declares
  // it absent, so none of it may be read.
  cpuid.Set(1, {0x600, 0, RichEcx, RichEdx});
  const TProcessorInfo info(cpuid);
  EXPECT_EQ(info.Family(), 0);
  EXPECT_TRUE(FeaturesOf(info).Empty());
}

#if defined(__x86_64__)
TEST(ProcessorInfo, TheRunningProcessorHasSSE2) {
  const std::string& vendor = ProcessorInfo().VendorString();
  ASSERT_EQ(vendor.size(), 12u);
  // SSE2 is part of the x86-64 baseline, but the flag also needs a reader that reports it, so
  // other vendors skip the test instead of failing it.
  if (vendor != "GenuineIntel" && vendor != "AuthenticAMD") GTEST_SKIP() << "vendor reader reports no SSE";
  EXPECT_TRUE(ProcessorFeatures().Contains(pfSSE2));
}
#endif
