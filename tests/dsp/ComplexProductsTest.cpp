// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <complex>
#include <vector>

#include "tests/support/RandomSignal.h"
#include "dsp/Qor_DspComplexProducts.h"
#include "common/Qor_MemoryUtils.h"

namespace {

using TComplexSpectrum = std::vector<std::complex<double>>;

// Checks the kernels that multiply two complex spectra and add the product to a destination,
// called directly and through a batch that collects several filters for one signal. Reference
// spectra are kept in double and copied to aligned float buffers as alternating real and imaginary
// parts; std::complex gives the expected values. Each test rebinds the shared kernel variables to
// one runnable version after another, and the fixture's destructor restores the processor's own
// choice.
TComplexSpectrum RandomSpectrum(std::size_t bins, unsigned seed) {
  const std::vector<double> parts = RandomSignal<double>(2 * bins, seed);
  TComplexSpectrum spectrum(bins);
  for (std::size_t bin = 0; bin < bins; ++bin) spectrum[bin] = {parts[2 * bin], parts[2 * bin + 1]};
  return spectrum;
}

void Interleave(const TComplexSpectrum& spectrum, float* interleaved) {
  for (std::size_t bin = 0; bin < spectrum.size(); ++bin) {
    interleaved[2 * bin] = static_cast<float>(spectrum[bin].real());
    interleaved[2 * bin + 1] = static_cast<float>(spectrum[bin].imag());
  }
}

// Every version the processor can run: the portable one first.
std::vector<std::pair<const char*, TProcessorFeatures>> RunnableVersions() {
  std::vector<std::pair<const char*, TProcessorFeatures>> versions = {{"portable", {}}};
  const TProcessorFeatures available = ProcessorFeatures();
  // Both features are required together, so a processor with just one of them runs the portable
  // version alone.
  if (available.Contains(pfAVX2) && available.Contains(pfFMA)) versions.push_back({"AVX2 and FMA", {pfAVX2, pfFMA}});
  return versions;
}

// A signal spectrum and several filters, each padded to Stride floats as
// the kernels want (a whole number of vectors).
struct ProductFixture : ::testing::Test {
  static constexpr std::size_t Bins = 37;
  // 37 bins fill 74 floats, which leaves 6 floats of zero padding; 80 is a multiple of 8, the
  // number of floats in an AVX2 vector.
  static constexpr std::size_t Stride = 80;
  static constexpr std::size_t FilterCount = 6;

  TComplexSpectrum Signal = RandomSpectrum(Bins, 1);
  std::vector<TComplexSpectrum> Filters;
  TAlignedArray<float> SignalData{Stride};
  TAlignedArray<float> FilterData{FilterCount * Stride};

  ProductFixture() {
    Interleave(Signal, SignalData.Data());
    for (std::size_t filter = 0; filter < FilterCount; ++filter) {
      Filters.push_back(RandomSpectrum(Bins, 10 + static_cast<unsigned>(filter)));
      Interleave(Filters.back(), Filter(filter));
    }
  }
  ~ProductFixture() override { SpectrumArithmeticBindings().RebindProcessorSpecific(); }

  float* Filter(std::size_t index) { return FilterData.Data() + index * Stride; }

  // The starting spectrum is part of the expected value because the kernels add to it: with start
  // 1, signal 1 + 2i and filter 3 + 4i, the product is -5 + 10i, so the floats must be -4 and 10.
  void ExpectProduct(const float* result, const TComplexSpectrum& start, std::size_t filter) {
    for (std::size_t bin = 0; bin < Bins; ++bin) {
      const std::complex<double> expected = start[bin] + Signal[bin] * Filters[filter][bin];
      ASSERT_NEAR(result[2 * bin], expected.real(), 1e-6) << "bin " << bin;
      ASSERT_NEAR(result[2 * bin + 1], expected.imag(), 1e-6) << "bin " << bin;
    }
  }
};

}  // namespace

TEST_F(ProductFixture, EveryVersionAccumulatesTheComplexProduct) {
  for (const auto& [name, features] : RunnableVersions()) {
    SCOPED_TRACE(name);
    SpectrumArithmeticBindings().Rebind(features);
    const TComplexSpectrum start = RandomSpectrum(Bins, 2);
    TAlignedArray<float> destination(Stride);
    Interleave(start, destination.Data());
    SpectrumMultiplyAccumulate32(destination.Data(), SignalData.Data(), Filter(0), Stride);
    ExpectProduct(destination.Data(), start, 0);
    // The padding of signal, filter and destination is zero, so accumulating over the full stride
    // must leave it zero.
    for (std::size_t index = 2 * Bins; index < Stride; ++index) ASSERT_EQ(destination[index], 0.0f) << "padding";
  }
}

TEST_F(ProductFixture, BatchesOfAnySizeReachEveryDestination) {
  for (const auto& [name, features] : RunnableVersions()) {
    SpectrumArithmeticBindings().Rebind(features);
    for (std::size_t used = 1; used <= FilterCount; ++used) {
      SCOPED_TRACE(::testing::Message() << name << ", " << used << " filters");
      std::vector<TComplexSpectrum> starts;
      TAlignedArray<float> destinations(FilterCount * Stride);
      TSpectrumProductBatch batch(SignalData.Data(), Stride);
      for (std::size_t filter = 0; filter < used; ++filter) {
        // Each destination gets its own start values, so a product added to the wrong one is
        // noticed.
        starts.push_back(RandomSpectrum(Bins, 20 + static_cast<unsigned>(filter)));
        Interleave(starts.back(), destinations.Data() + filter * Stride);
        batch.Add(destinations.Data() + filter * Stride, Filter(filter));
      }
      // Products may still be waiting in the batch after the last Add, so results are read only
      // after the flush.
      batch.Flush();
      for (std::size_t filter = 0; filter < used; ++filter)
        ExpectProduct(destinations.Data() + filter * Stride, starts[filter], filter);
      // With 4 filters in use, floats 320 to 479 must still be zero.
      for (std::size_t index = used * Stride; index < destinations.Count(); ++index)
        ASSERT_EQ(destinations[index], 0.0f) << "an unused destination was written";
    }
  }
}
