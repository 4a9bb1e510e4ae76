// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/Qor_ProcessorInfo.h"

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

// Querying this leaf returns the highest extended leaf in EAX, so support for an extended leaf is
// tested by comparing that value with the leaf's own number.
constexpr std::uint32_t ExtendedLeafBase = 0x80000000u;
constexpr std::uint32_t ExtendedFeatureLeaf = 0x80000001u;
constexpr std::uint32_t BrandStringFirstLeaf = 0x80000002u;
constexpr std::uint32_t BrandStringLastLeaf = 0x80000004u;

constexpr bool Bit(std::uint32_t word, unsigned bit) { return ((word >> bit) & 1u) != 0; }
// Takes count bits upwards from first: Bits(0x000306A9, 4, 4) is 0xA. The result is one byte, so
// count must not exceed 8.
constexpr std::uint8_t Bits(std::uint32_t word, unsigned first, unsigned count) {
  return static_cast<std::uint8_t>((word >> first) & ((1u << count) - 1u));
}

// Feature-word bits shared by the vendor tables.
constexpr unsigned EdxSSE = 25;
constexpr unsigned EdxSSE2 = 26;
constexpr unsigned EdxHyperThreading = 28;
constexpr unsigned EcxSSE3 = 0;
constexpr unsigned EcxSSSE3 = 9;
constexpr unsigned EcxSSE41 = 19;
constexpr unsigned EcxSSE42 = 20;
constexpr unsigned EcxFMA = 12;
constexpr unsigned EcxOSXSAVE = 27;
constexpr unsigned EcxAVX = 28;
constexpr std::uint32_t StructuredFeatureLeaf = 7;
constexpr unsigned Leaf7EbxAVX2 = 5;
constexpr unsigned ExtEdxExMMX = 22;
constexpr unsigned ExtEdx3DNowExt = 30;
constexpr unsigned ExtEdx3DNow = 31;
constexpr unsigned ExtEcxSSE4A = 6;
constexpr unsigned ExtEcxSSE5 = 11;
// XMM and YMM register state, both needed before AVX code may run.
constexpr std::uint64_t AvxRegisterStates = 0x6;

#if defined(__i386__) || defined(__x86_64__)
class THardwareCpuid final : public TCpuid {
 public:
  // On 32-bit x86 this tests the ID flag; on x86_64 CPUID always exists.
  bool Available() const override { return __get_cpuid_max(0, nullptr) != 0; }

  // The sub-leaf is fixed at 0. Leaf 7 selects its answer by ECX, so a leftover register value
  // must not reach the instruction.
  TCpuidRegisters Query(std::uint32_t leaf) const override {
    TCpuidRegisters registers;
    __cpuid_count(leaf, 0, registers.Eax, registers.Ebx, registers.Ecx, registers.Edx);
    return registers;
  }

  // XGETBV with ECX = 0 reads XCR0 into EDX:EAX. The instruction faults unless the operating
  // system has enabled XSAVE, so callers must test the OSXSAVE flag first, as AvxUsable does.
  std::uint64_t EnabledRegisterStates() const override {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<std::uint64_t>(high) << 32) | low;
  }
};
#else
// With Available false, TProcessorInfo returns before any query and holds no reader.
class THardwareCpuid final : public TCpuid {
 public:
  bool Available() const override { return false; }
  TCpuidRegisters Query(std::uint32_t) const override { return {}; }
  std::uint64_t EnabledRegisterStates() const override { return 0; }
};
#endif

// The twelve characters lie in EBX, EDX, ECX, not in register order: "Genu", "ineI", "ntel". They
// carry no terminator, hence the explicit length.
std::string ReadVendorString(const TCpuid& cpuid) {
  const TCpuidRegisters leaf = cpuid.Query(0);
  char vendor[12];
  std::memcpy(vendor, &leaf.Ebx, 4);
  std::memcpy(vendor + 4, &leaf.Edx, 4);
  std::memcpy(vendor + 8, &leaf.Ecx, 4);
  return std::string(vendor, sizeof vendor);
}

// Joins three leaves of 16 bytes each, lowest byte first, into up to 48 characters. The result is
// empty when the processor does not report all three leaves.
std::string ReadBrandString(const TCpuid& cpuid) {
  if (cpuid.Query(ExtendedLeafBase).Eax < BrandStringLastLeaf) return {};
  std::string name;
  for (std::uint32_t leaf = BrandStringFirstLeaf; leaf <= BrandStringLastLeaf; ++leaf) {
    const TCpuidRegisters registers = cpuid.Query(leaf);
    for (std::uint32_t word : {registers.Eax, registers.Ebx, registers.Ecx, registers.Edx})
      for (unsigned byte = 0; byte < 4; ++byte) name.push_back(static_cast<char>(Bits(word, byte * 8, 8)));
  }
  // Cuts the name at its first NUL. If all 48 bytes are used, the string's own terminator stops
  // strlen.
  name.resize(std::strlen(name.c_str()));
  // Leading blanks are dropped; a name that is empty or all blanks comes back empty.
  const auto first = name.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : name.substr(first);
}

// Code on the 256-bit registers needs the processor's AVX flag and the
// operating system's consent to save them; without it AVX, AVX2 and FMA
// instructions fault.
bool AvxUsable(const TCpuid& cpuid, std::uint32_t leafOneEcx) {
  // The order matters: OSXSAVE is tested before the register states are read, because XGETBV
  // faults without it. Both state bits must be set: 0x7 passes, while 0x3 masks to 0x2 and fails.
  return Bit(leafOneEcx, EcxAVX) && Bit(leafOneEcx, EcxOSXSAVE) &&
         (cpuid.EnabledRegisterStates() & AvxRegisterStates) == AvxRegisterStates;
}

// Vendor strings must match in all twelve characters, including the trailing blank of "VIA VIA VIA
// ". Any other vendor gets the standard reader, which lacks the extended base class, so
// TProcessorInfo reports no MMX, SSE, AVX2 or FMA for it.
std::unique_ptr<TCustomProcessorFeatures> MakeReader(const TCpuid& cpuid, const std::string& vendor,
                                                     std::uint32_t highestLeaf) {
  if (vendor == "GenuineIntel") return std::make_unique<TProcessorFeaturesIntel>(cpuid, highestLeaf);
  if (vendor == "AuthenticAMD") return std::make_unique<TProcessorFeaturesAMD>(cpuid, highestLeaf);
  if (vendor == "CyrixInstead") return std::make_unique<TProcessorFeaturesCyrix>(cpuid, highestLeaf);
  if (vendor == "CentaurHauls" || vendor == "VIA VIA VIA ")
    return std::make_unique<TProcessorFeaturesVIA>(cpuid, highestLeaf);
  if (vendor == "TransmetaCPU" || vendor == "GenuineTMx86")
    return std::make_unique<TProcessorFeaturesTransmeta>(cpuid, highestLeaf);
  return std::make_unique<TProcessorFeaturesStandard>(cpuid, highestLeaf);
}

}  // namespace

const TCpuid& HardwareCpuid() {
  static const THardwareCpuid cpuid;
  return cpuid;
}

// The fields are stored as CPUID delivers them, without merging the extended parts. EAX =
// 0x000306A9 gives family 6, model 0xA, stepping 9 and extended model 3; the customary model
// number 0x3A is left for the caller to combine.
TCustomProcessorFeatures::TCustomProcessorFeatures(const TCpuid& cpuid, std::uint32_t highestLeaf, TCPUType cpuType)
    : FCPUName(ReadBrandString(cpuid)), FCPUType(cpuType) {
  if (highestLeaf < 1) return;
  const TCpuidRegisters leaf = cpuid.Query(1);
  FProcessorType = Bits(leaf.Eax, 12, 2);
  FFamily = Bits(leaf.Eax, 8, 4);
  FModel = Bits(leaf.Eax, 4, 4);
  FStepping = Bits(leaf.Eax, 0, 4);
  FExtendedModel = Bits(leaf.Eax, 16, 4);
  FExtendedFamily = Bits(leaf.Eax, 20, 8);
  FFeatures = leaf.Edx;
  // For other vendors the ECX word and the EBX fields stay zero, so derived readers that need leaf
  // 1's ECX query it again.
  if (cpuType != ctIntel) return;
  FExFeatures = leaf.Ecx;
  FBrandID = Bits(leaf.Ebx, 0, 8);
  FFlushLineSize = Bits(leaf.Ebx, 8, 8);
  FAPICID = Bits(leaf.Ebx, 24, 8);
  // The count in EBX is taken only with this flag set, and a reported 0 then becomes 1. Without
  // the flag FLogicalCore stays 0.
  if (Bit(FFeatures, EdxHyperThreading)) {
    FLogicalCore = Bits(leaf.Ebx, 16, 8);
    if (FLogicalCore == 0) FLogicalCore = 1;
  }
}

TCustomProcessorExtendedFeatures::TCustomProcessorExtendedFeatures(const TCpuid& cpuid, std::uint32_t highestLeaf,
                                                                   TCPUType cpuType)
    : TCustomProcessorFeatures(cpuid, highestLeaf, cpuType) {
  // Three outcomes: below 0x80000000 there are no extended leaves; exactly 0x80000000 leaves both
  // flags false; from 0x80000001 on the feature leaf is read.
  const std::uint32_t highestExtendedLeaf = cpuid.Query(ExtendedLeafBase).Eax;
  FNoExtendedLeaves = highestExtendedLeaf < ExtendedLeafBase;
  FHasExtendedInfo = highestExtendedLeaf >= ExtendedFeatureLeaf;
  if (FHasExtendedInfo) FExtendedLeaf = cpuid.Query(ExtendedFeatureLeaf);
  if (highestLeaf < 1) return;
  const std::uint32_t ecx = cpuid.Query(1).Ecx;
  if (!AvxUsable(cpuid, ecx)) return;
  FHasFMA = Bit(ecx, EcxFMA);
  // The highest leaf is checked first because Intel processors answer a basic leaf beyond their
  // range with the data of the highest one, where bit 5 has another meaning.
  FHasAVX2 = highestLeaf >= StructuredFeatureLeaf && Bit(cpuid.Query(StructuredFeatureLeaf).Ebx, Leaf7EbxAVX2);
}

TProcessorFeaturesStandard::TProcessorFeaturesStandard(const TCpuid& cpuid, std::uint32_t highestLeaf)
    : TCustomProcessorFeatures(cpuid, highestLeaf, ctUnknown) {}

// Leaf 1's ECX is read afresh, while the EDX flags come from the word the base class stored. ssAVX
// goes through AvxUsable, so it also requires the operating system's support.
TProcessorFeaturesIntel::TProcessorFeaturesIntel(const TCpuid& cpuid, std::uint32_t highestLeaf)
    : TCustomProcessorExtendedFeatures(cpuid, highestLeaf, ctIntel) {
  if (highestLeaf < 1) return;
  const std::uint32_t ecx = cpuid.Query(1).Ecx;
  if (Bit(FFeatures, EdxSSE)) FSupportsSSE.Include(ssSSE);
  if (Bit(FFeatures, EdxSSE2)) FSupportsSSE.Include(ssSSE2);
  if (Bit(ecx, EcxSSE3)) FSupportsSSE.Include(ssSSE3);
  if (Bit(ecx, EcxSSSE3)) FSupportsSSE.Include(ssSSE3x);
  if (Bit(ecx, EcxSSE41)) FSupportsSSE.Include(ssSSE4A);
  if (Bit(ecx, EcxSSE42)) FSupportsSSE.Include(ssSSE4B);
  if (AvxUsable(cpuid, ecx)) FSupportsSSE.Include(ssAVX);
}

// The extended flags are taken before the leaf 1 check, so they do not depend on highestLeaf. AVX2
// and FMA are already settled by the base class.
TProcessorFeaturesAMD::TProcessorFeaturesAMD(const TCpuid& cpuid, std::uint32_t highestLeaf)
    : TCustomProcessorExtendedFeatures(cpuid, highestLeaf, ctAMD) {
  if (FHasExtendedInfo) {
    FHasExMMX = Bit(FExtendedLeaf.Edx, ExtEdxExMMX);
    FHas3DNow = Bit(FExtendedLeaf.Edx, ExtEdx3DNow);
    FHasEx3DNow = Bit(FExtendedLeaf.Edx, ExtEdx3DNowExt);
    if (Bit(FExtendedLeaf.Ecx, ExtEcxSSE4A)) FSupportsSSE.Include(ssSSE4A);
    if (Bit(FExtendedLeaf.Ecx, ExtEcxSSE5)) FSupportsSSE.Include(ssSSE5);
  }
  if (highestLeaf < 1) return;
  if (Bit(FFeatures, EdxSSE)) FSupportsSSE.Include(ssSSE);
  if (Bit(FFeatures, EdxSSE2)) FSupportsSSE.Include(ssSSE2);
  if (Bit(cpuid.Query(1).Ecx, EcxSSE3)) FSupportsSSE.Include(ssSSE3);
}

// With the extended feature leaf, its EDX replaces leaf 1's word, and HasMMX, HasFPU and HasCMOV
// then read that. If only the extended base leaf exists the word is cleared; with no extended
// leaves leaf 1's word stays.
TProcessorFeaturesCyrix::TProcessorFeaturesCyrix(const TCpuid& cpuid, std::uint32_t highestLeaf)
    : TCustomProcessorExtendedFeatures(cpuid, highestLeaf, ctCyrix) {
  if (FHasExtendedInfo)
    FFeatures = FExtendedLeaf.Edx;
  else if (!FNoExtendedLeaves)
    FFeatures = 0;
}

TProcessorFeaturesVIA::TProcessorFeaturesVIA(const TCpuid& cpuid, std::uint32_t highestLeaf)
    : TCustomProcessorExtendedFeatures(cpuid, highestLeaf, ctVIA) {
  if (!FNoExtendedLeaves) FFeatures = 0;
  FHas3DNow = Bit(FFeatures, ExtEdx3DNow);
  if (Bit(FFeatures, EdxSSE)) FSupportsSSE.Include(ssSSE);
}

TProcessorFeaturesTransmeta::TProcessorFeaturesTransmeta(const TCpuid& cpuid, std::uint32_t highestLeaf)
    : TCustomProcessorExtendedFeatures(cpuid, highestLeaf, ctTransmeta) {}

// Everything is read during construction and no reader keeps cpuid, so it need not outlive this
// call. Without CPUID the vendor string stays empty and FFeatures null.
TProcessorInfo::TProcessorInfo(const TCpuid& cpuid) {
  if (!cpuid.Available()) return;
  FVendorString = ReadVendorString(cpuid);
  FFeatures = MakeReader(cpuid, FVendorString, cpuid.Query(0).Eax);
}

const TProcessorInfo& ProcessorInfo() {
  static const TProcessorInfo info(HardwareCpuid());
  return info;
}
