// SPDX-License-Identifier: GPL-3.0-or-later
// Processor identification through CPUID: vendor, family words and the
// instruction-set extensions that decide which kernel versions may run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/Qor_EnumSet.h"

// Reads the processor's identity once and answers later questions from stored values.
// TProcessorInfo takes its words from a TCpuid, picks a reader by vendor string and owns it. The
// reader's constructors run from the common base through the extended one to the vendor's own,
// each building on the fields filled before it; a vendor reader may therefore still overwrite the
// feature word. The getters of TProcessorInfo forward to that reader and fall back to zero, false
// or empty when there is none.
enum TCPUType : std::uint8_t { ctUnknown = 0, ctIntel, ctCyrix, ctAMD, ctTransmeta, ctVIA };

// Some members depend on the reader that sets them. ssSSE4A stands for SSE4.1 from the Intel
// reader but for SSE4a from the AMD one, so check CPUType before choosing code by it. ssSSE3x is
// SSSE3 and ssSSE4B is SSE4.2, both set by the Intel reader.
enum TSSESupport : std::uint8_t { ssSSE = 0, ssSSE2, ssSSE3, ssSSE3x, ssSSE4A, ssSSE4B, ssSSE5, ssAVX };
using TSSESupports = TEnumSet<TSSESupport, std::uint8_t>;

// The zero defaults make an unanswered leaf read as having no features.
struct TCpuidRegisters {
  std::uint32_t Eax = 0;
  std::uint32_t Ebx = 0;
  std::uint32_t Ecx = 0;
  std::uint32_t Edx = 0;
};

// Where the readers get their words from: the processor itself, or a
// recorded processor in tests.
class TCpuid {
 public:
  virtual ~TCpuid() = default;
  // Must be asked before Query: when it is false there may be no CPUID instruction to execute.
  virtual bool Available() const = 0;
  // There is no sub-leaf argument; the hardware implementation answers for sub-leaf 0, and a
  // recorded processor should hold the same.
  virtual TCpuidRegisters Query(std::uint32_t leaf) const = 0;
  // XCR0: which register states the operating system saves on a switch.
  virtual std::uint64_t EnabledRegisterStates() const = 0;
};

// The running processor (no CPUID outside x86).
const TCpuid& HardwareCpuid();

// Holds the words common to the vendors, all read in the constructor. A field keeps its zero when
// leaf 1 is missing or, for the ECX and EBX fields, when the vendor is not Intel.
class TCustomProcessorFeatures {
 public:
  TCustomProcessorFeatures(const TCpuid& cpuid, std::uint32_t highestLeaf, TCPUType cpuType);
  virtual ~TCustomProcessorFeatures() = default;
  // A fixed readable name for each reader, unlike TProcessorInfo::VendorString, which is the raw
  // text from CPUID.
  virtual const char* VendorName() const = 0;

  const std::string& CPUName() const { return FCPUName; }
  TCPUType CPUType() const { return FCPUType; }
  std::uint32_t ExFeatures() const { return FExFeatures; }
  std::uint8_t ExtendedFamily() const { return FExtendedFamily; }
  std::uint8_t ExtendedModel() const { return FExtendedModel; }
  std::uint8_t Family() const { return FFamily; }
  // Leaf 1's EDX as a rule, but the Cyrix and VIA readers may replace or clear it after the base
  // constructor.
  std::uint32_t Features() const { return FFeatures; }
  std::uint8_t LogicalCore() const { return FLogicalCore; }
  std::uint8_t Model() const { return FModel; }
  std::uint8_t ProcessorType() const { return FProcessorType; }
  std::uint8_t Stepping() const { return FStepping; }
  std::uint8_t BrandID() const { return FBrandID; }
  // The raw CPUID count in units of 8 bytes: a value of 8 means a 64-byte cache line. It is 0 for
  // vendors other than Intel.
  std::uint8_t FlushLineSize() const { return FFlushLineSize; }
  std::uint8_t APICID() const { return FAPICID; }
  // The flag says that the package may hold several logical processors, so multi-core parts can
  // set it without running two threads per core.
  bool HyperThreading() const { return (FFeatures & (1u << 28)) != 0; }

 protected:
  std::string FCPUName;
  TCPUType FCPUType;
  std::uint32_t FExFeatures = 0;
  std::uint8_t FExtendedFamily = 0;
  std::uint8_t FExtendedModel = 0;
  std::uint8_t FFamily = 0;
  std::uint32_t FFeatures = 0;
  std::uint8_t FLogicalCore = 0;
  std::uint8_t FModel = 0;
  std::uint8_t FProcessorType = 0;
  std::uint8_t FStepping = 0;
  std::uint8_t FBrandID = 0;
  std::uint8_t FFlushLineSize = 0;
  std::uint8_t FAPICID = 0;
};

// Adds the flags that choose kernel versions. TProcessorInfo recognises this base by dynamic_cast,
// so a reader not derived from it has its SSE, AVX2 and FMA answers reported as absent.
class TCustomProcessorExtendedFeatures : public TCustomProcessorFeatures {
 public:
  TCustomProcessorExtendedFeatures(const TCpuid& cpuid, std::uint32_t highestLeaf, TCPUType cpuType);

  virtual bool HasMMX() const { return (FFeatures & (1u << 23)) != 0; }
  virtual bool HasFPU() const { return (FFeatures & 1u) != 0; }
  virtual bool HasCMOV() const { return (FFeatures & (1u << 15)) != 0; }
  bool HasExtendedInfo() const { return FHasExtendedInfo; }
  bool Has3DNow() const { return FHas3DNow; }
  bool HasEx3DNow() const { return FHasEx3DNow; }
  bool HasExMMX() const { return FHasExMMX; }
  TSSESupports SupportsSSE() const { return FSupportsSSE; }
  // Like HasFMA, true only if the operating system also saves the XMM and YMM registers, so it is
  // more than the processor's bare flag.
  bool HasAVX2() const { return FHasAVX2; }
  bool HasFMA() const { return FHasFMA; }

 protected:
  bool FHasExtendedInfo = false;
  bool FHas3DNow = false;
  bool FHasEx3DNow = false;
  bool FHasExMMX = false;
  // Stays empty through the base constructors; a vendor's constructor adds the members.
  TSSESupports FSupportsSSE;
  bool FHasAVX2 = false;
  bool FHasFMA = false;
  // Extended leaf 0x80000001, zero when the processor does not report it.
  TCpuidRegisters FExtendedLeaf;
  // True when the processor reports no extended leaf at all.
  bool FNoExtendedLeaves = true;
};

class TProcessorFeaturesStandard final : public TCustomProcessorFeatures {
 public:
  TProcessorFeaturesStandard(const TCpuid& cpuid, std::uint32_t highestLeaf);
  const char* VendorName() const override { return "Unknown"; }
};

class TProcessorFeaturesIntel final : public TCustomProcessorExtendedFeatures {
 public:
  TProcessorFeaturesIntel(const TCpuid& cpuid, std::uint32_t highestLeaf);
  const char* VendorName() const override { return "Intel"; }
};

class TProcessorFeaturesAMD final : public TCustomProcessorExtendedFeatures {
 public:
  TProcessorFeaturesAMD(const TCpuid& cpuid, std::uint32_t highestLeaf);
  const char* VendorName() const override { return "AMD"; }
};

class TProcessorFeaturesCyrix final : public TCustomProcessorExtendedFeatures {
 public:
  TProcessorFeaturesCyrix(const TCpuid& cpuid, std::uint32_t highestLeaf);
  const char* VendorName() const override { return "Cyrix"; }
};

class TProcessorFeaturesVIA final : public TCustomProcessorExtendedFeatures {
 public:
  TProcessorFeaturesVIA(const TCpuid& cpuid, std::uint32_t highestLeaf);
  const char* VendorName() const override { return "VIA"; }
};

// Adds nothing to the set, so SupportsSSE is empty for this vendor, whatever the feature word
// says.
class TProcessorFeaturesTransmeta final : public TCustomProcessorExtendedFeatures {
 public:
  TProcessorFeaturesTransmeta(const TCpuid& cpuid, std::uint32_t highestLeaf);
  const char* VendorName() const override { return "Transmeta"; }
};

// Callers need no null checks, except on Features() itself.
class TProcessorInfo {
 public:
  explicit TProcessorInfo(const TCpuid& cpuid);

  const std::string& VendorString() const { return FVendorString; }
  // The vendor reader; null without CPUID.
  const TCustomProcessorFeatures* Features() const { return FFeatures.get(); }

  // Returned by value, as there may be no reader whose string could be referenced.
  std::string CPUName() const { return FFeatures ? FFeatures->CPUName() : std::string(); }
  TCPUType CPUType() const { return FFeatures ? FFeatures->CPUType() : ctUnknown; }
  std::uint8_t Family() const { return FFeatures ? FFeatures->Family() : 0; }
  std::uint8_t Model() const { return FFeatures ? FFeatures->Model() : 0; }
  std::uint8_t ExtendedFamily() const { return FFeatures ? FFeatures->ExtendedFamily() : 0; }
  std::uint8_t ExtendedModel() const { return FFeatures ? FFeatures->ExtendedModel() : 0; }
  std::uint8_t ProcessorType() const { return FFeatures ? FFeatures->ProcessorType() : 0; }
  std::uint8_t Stepping() const { return FFeatures ? FFeatures->Stepping() : 0; }
  bool HyperThreading() const { return FFeatures && FFeatures->HyperThreading(); }
  std::uint8_t LogicalCore() const { return FFeatures ? FFeatures->LogicalCore() : 0; }
  std::uint8_t BrandID() const { return FFeatures ? FFeatures->BrandID() : 0; }
  std::uint8_t FlushLineSize() const { return FFeatures ? FFeatures->FlushLineSize() : 0; }
  std::uint8_t APICID() const { return FFeatures ? FFeatures->APICID() : 0; }
  std::uint32_t ExFeatures() const { return FFeatures ? FFeatures->ExFeatures() : 0; }

  // False also for an unknown vendor, even if the MMX bit is set in the word that Features()
  // exposes.
  bool HasMMX() const { return Extended() && Extended()->HasMMX(); }
  bool HasConditionalMove() const { return Extended() && Extended()->HasCMOV(); }
  bool HasExMMX() const { return Extended() && Extended()->HasExMMX(); }
  bool Has3DNow() const { return Extended() && Extended()->Has3DNow(); }
  bool HasEx3DNow() const { return Extended() && Extended()->HasEx3DNow(); }
  TSSESupports SupportsSSE() const { return Extended() ? Extended()->SupportsSSE() : TSSESupports(); }
  bool HasAVX2() const { return Extended() && Extended()->HasAVX2(); }
  bool HasFMA() const { return Extended() && Extended()->HasFMA(); }

 private:
  // Null in two cases: there is no reader, since dynamic_cast passes a null pointer through, or
  // the reader is TProcessorFeaturesStandard.
  const TCustomProcessorExtendedFeatures* Extended() const {
    return dynamic_cast<const TCustomProcessorExtendedFeatures*>(FFeatures.get());
  }

  std::string FVendorString;
  // Deleted through the base pointer, which is why TCustomProcessorFeatures needs its virtual
  // destructor.
  std::unique_ptr<TCustomProcessorFeatures> FFeatures;
};

// The process-wide processor information, made on first use.
const TProcessorInfo& ProcessorInfo();
