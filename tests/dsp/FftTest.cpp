// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <numbers>
#include <vector>

#include "tests/support/RandomSignal.h"
#include "dsp/Qor_DspFftReal2ComplexFftw.h"
#include "dsp/Qor_FftwPlanner.h"
#include "common/Qor_Exception.h"

namespace {

// Counts OnSizeChanged calls.
struct SizeListener : TObject {
  int Calls = 0;
  // Has the signature TNotifyEvent binds to. The sender is ignored, since a test here attaches the
  // listener to one transform only.
  void SizeChanged(TObject*) { ++Calls; }
};

// The CCS half spectrum of a direct DFT, X[k] = sum x[n] e^(-j 2 pi k n / N).
std::vector<double> DirectDft(const std::vector<double>& signal) {
  const std::size_t size = signal.size();
  // Room for size / 2 + 1 bins of two numbers each, which is size + 2: 8 samples give 5 bins and
  // 10 values.
  std::vector<double> spectrum(size + 2);
  for (std::size_t bin = 0; bin <= size / 2; ++bin) {
    double real = 0;
    double imaginary = 0;
    for (std::size_t index = 0; index < size; ++index) {
      // The product is reduced modulo the size because the exponential repeats each full turn;
      // small angles keep the sine and cosine accurate. For size 8, bin 3 and index 5, 15 becomes
      // 7.
      const double angle = -2.0 * std::numbers::pi * static_cast<double>((bin * index) % size) / static_cast<double>(size);
      real += signal[index] * std::cos(angle);
      imaginary += signal[index] * std::sin(angle);
    }
    // Real and imaginary parts alternate, so the bin at half the size lands at size and size + 1,
    // the last two elements.
    spectrum[2 * bin] = real;
    spectrum[2 * bin + 1] = imaginary;
  }
  return spectrum;
}

// Converts the double signals to the type under test; for double the values pass through
// unchanged.
template <class T>
std::vector<T> Narrow(const std::vector<double>& values) {
  return std::vector<T>(values.begin(), values.end());
}

// Buffers a given number of elements past a 64-byte boundary, so the tests
// reach both the direct and the copying path of the wrapper.
template <class T>
class TOffsetBuffer {
 public:
  // The extra offset elements keep Data() + count inside the storage. The offset counts elements,
  // not bytes: 1 means 4 bytes for float and 8 for double.
  TOffsetBuffer(std::size_t count, std::size_t offset) : FStorage(count + offset), FOffset(offset) {}
  T* Data() { return FStorage.Data() + FOffset; }
  T& operator[](std::size_t index) { return Data()[index]; }
  // Copies without a length check, so values may hold at most the count given at construction.
  void Assign(const std::vector<T>& values) { std::copy(values.begin(), values.end(), Data()); }
  // Returns a copy, which lets a test compare the buffer with a vector after a transform that
  // might have changed it.
  std::vector<T> Values(std::size_t count) { return std::vector<T>(Data(), Data() + count); }

 private:
  TAlignedArray<T> FStorage;
  std::size_t FOffset;
};

// Carries the tolerance for each element type. The tests reach it through this->, because the base
// class depends on the type parameter.
template <class T>
class FftTest : public ::testing::Test {
 protected:
  // Float sums of N terms lose about log2(N) bits.
  static constexpr double Tolerance = std::is_same_v<T, float> ? 2e-5 : 1e-12;
};

using FloatTypes = ::testing::Types<float, double>;
// Runs each typed test twice, once for float and once for double.
TYPED_TEST_SUITE(FftTest, FloatTypes);

}  // namespace

TEST(FftSizes, ConstructionComputesTheSizes) {
  const TFftReal2ComplexFftwFloat32 order12(12);
  EXPECT_EQ(order12.Order(), 12);
  EXPECT_EQ(order12.FFTSize(), 4096);
  // Half the size plus one: 4096 / 2 + 1 = 2049, counting both the bin at zero and the one at half
  // the sample rate.
  EXPECT_EQ(order12.BinCount(), 2049);
  EXPECT_DOUBLE_EQ(order12.FFTSizeInverse(), 1.0 / 4096);
  EXPECT_EQ(order12.AutoScaleType(), fsNone);
  EXPECT_EQ(order12.DataOrder(), doComplex);
  const TFftReal2ComplexFftwFloat64 standard;
  EXPECT_EQ(standard.FFTSize(), 8192);
}

TEST(FftSizes, SettersChangeTheOrderAndTellOnce) {
  TFftReal2ComplexFftwFloat32 fft(13);
  SizeListener listener;
  fft.OnSizeChanged = TNotifyEvent(&listener, &SizeListener::SizeChanged);

  // A bin count determines the size as (2049 - 1) * 2 = 4096. The object starts at order 13, so
  // this is a real change and must notify once.
  fft.SetBinCount(2049);
  EXPECT_EQ(fft.FFTSize(), 4096);
  EXPECT_EQ(fft.Order(), 12);
  EXPECT_EQ(listener.Calls, 1);

  // The same size stated in all three ways, to show that each setter compares before it rebuilds
  // or notifies.
  fft.SetFFTSize(4096);
  fft.SetOrder(12);
  fft.SetBinCount(2049);
  EXPECT_EQ(listener.Calls, 1) << "an unchanged size must not notify";

  fft.SetFFTSize(256);
  EXPECT_EQ(fft.Order(), 8);
  EXPECT_EQ(fft.BinCount(), 129);
  EXPECT_EQ(listener.Calls, 2);
}

TEST(FftSizes, SizesThatAreNotPowersOfTwoAreRefused) {
  TFftReal2ComplexFftwFloat32 fft(12);
  SizeListener listener;
  fft.OnSizeChanged = TNotifyEvent(&listener, &SizeListener::SizeChanged);
  // Covers zero, a negative power of two and both neighbours of the current 4096, which a check by
  // rounding would let through.
  for (std::int32_t size : {3000, 0, -4096, 4095, 4097}) {
    SCOPED_TRACE(size);
    try {
      fft.SetFFTSize(size);
      // Not fatal, so the remaining sizes are still tried when one of them is accepted.
      ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
      EXPECT_STREQ(error.what(), "This FFT only works for a size of 2^n");
    }
    EXPECT_EQ(fft.FFTSize(), 4096);
  }
  // 1000 bins would mean 1998 samples, not a power of two. Order 31 would need 2^31 samples, more
  // than a signed 32-bit size can hold.
  EXPECT_THROW(fft.SetBinCount(1000), Exception);
  EXPECT_THROW(fft.SetOrder(31), Exception);
  EXPECT_THROW(fft.SetOrder(-1), Exception);
  EXPECT_EQ(fft.Order(), 12);
  // A refused setter must also leave the listener alone, not only the size.
  EXPECT_EQ(listener.Calls, 0);
}

TEST(FftSizes, DataOrderIsStored) {
  TFftReal2ComplexFftwFloat32 fft(4);
  fft.SetDataOrder(doPackedComplex);
  EXPECT_EQ(fft.DataOrder(), doPackedComplex);
}

TEST(FftSizes, WidthConversionsCoverTheWholeBlock) {
  TFftReal2ComplexFftwFloat64 fft(3);
  const std::vector<float> singles = {1.5f, -2, 3, 0.25f, 5, 6, 7, -8};
  // Order 3 means 8 elements. The 99 in each place exposes any that the conversion leaves out.
  std::vector<double> doubles(8, 99.0);
  fft.ConvertSingleToDouble(singles.data(), doubles.data());
  EXPECT_EQ(doubles, std::vector<double>(singles.begin(), singles.end()));
  // One third has no exact float, so the last element also tests that narrowing rounds to the
  // nearest single value.
  doubles[7] = 1.0 / 3.0;
  std::vector<float> back(8);
  fft.ConvertDoubleToSingle(doubles.data(), back.data());
  EXPECT_EQ(back[7], 1.0f / 3.0f);
  EXPECT_EQ(back[0], 1.5f);
}

TYPED_TEST(FftTest, ForwardMatchesADirectDftInCcsLayout) {
  using T = TypeParam;
  for (std::int32_t order : {1, 2, 3, 5, 8, 10}) {
    SCOPED_TRACE(::testing::Message() << "order " << order);
    const std::size_t size = std::size_t{1} << order;
    const std::vector<double> signal = RandomSignal<double>(size, static_cast<unsigned>(order));
    const std::vector<double> expected = DirectDft(signal);
    TFftReal2ComplexFftw<T> fft(static_cast<std::uint8_t>(order));
    // Aligned arrays for input and output; other alignments have a test of their own.
    TAlignedArray<T> time(size);
    std::copy(signal.begin(), signal.end(), time.Data());
    TAlignedArray<T> spectrum(size + 2);
    fft.PerformFFT(spectrum.Data(), time.Data());
    // The margin grows with the size, as the sums do: at order 10 the float tests allow 2e-5 *
    // 1024, about 0.02.
    for (std::size_t index = 0; index < size + 2; ++index)
      ASSERT_NEAR(spectrum[index], expected[index], this->Tolerance * static_cast<double>(size)) << "at " << index;
    // The first and last bins of a real signal have no imaginary part. This asks for exact zeros,
    // because the direct sum can leave a small rounding residue in the last bin.
    EXPECT_EQ(spectrum[1], T(0));
    EXPECT_EQ(spectrum[size + 1], T(0));
  }
}

TYPED_TEST(FftTest, ScalingCodesScaleTheStatedDirection) {
  using T = TypeParam;
  constexpr std::int32_t order = 9;
  constexpr std::size_t size = 512;
  const double n = size;
  // Forward is the factor expected on the spectrum, RoundTrip the one left after both directions.
  // Without scaling, a round trip multiplies the signal by the size, here 512.
  const struct {
    TFftAutoScaleType Code;
    double Forward;
    double RoundTrip;
  } cases[] = {
      {fsForwardByN, 1 / n, 1.0},
      {fsInverseByN, 1.0, 1.0},
      {fsBothBySqrtN, 1 / std::sqrt(n), 1.0},
      {fsNone, 1.0, n},
  };
  const std::vector<double> signal = RandomSignal<double>(size, 7);
  const std::vector<double> spectrum = DirectDft(signal);
  for (const auto& entry : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << int(entry.Code));
    TFftReal2ComplexFftw<T> fft(order);
    fft.SetAutoScaleType(entry.Code);
    TAlignedArray<T> time(size);
    std::copy(signal.begin(), signal.end(), time.Data());
    TAlignedArray<T> frequency(size + 2);
    TAlignedArray<T> back(size);
    fft.PerformFFT(frequency.Data(), time.Data());
    fft.PerformIFFT(frequency.Data(), back.Data());
    // Checked after the inverse has run, so this also relies on PerformIFFT leaving its input as
    // it was. The margin shrinks with the forward factor: 2e-5 for float with fsForwardByN, about
    // 0.01 with fsNone.
    for (std::size_t index = 0; index < size + 2; ++index)
      ASSERT_NEAR(frequency[index], spectrum[index] * entry.Forward, this->Tolerance * n * entry.Forward);
    for (std::size_t index = 0; index < size; ++index)
      ASSERT_NEAR(back[index], signal[index] * entry.RoundTrip, this->Tolerance * entry.RoundTrip * 4);
  }
}

TYPED_TEST(FftTest, FlatSpectrumGivesAUnitImpulse) {
  using T = TypeParam;
  TFftReal2ComplexFftw<T> fft(12);
  fft.SetAutoScaleType(fsInverseByN);
  std::vector<T> spectrum(4096 + 2, T(0));
  // Sets the real part of each of the 2049 bins and leaves the imaginary parts zero. The inverse
  // adds up to 4096 at time 0, which the scaling turns into 1, and cancels elsewhere.
  for (std::size_t bin = 0; bin <= 2048; ++bin) spectrum[2 * bin] = 1;
  std::vector<T> time(4096, T(7));
  fft.PerformIFFT(spectrum.data(), time.data());
  EXPECT_NEAR(time[0], 1.0, this->Tolerance);
  for (std::size_t index = 1; index < time.size(); ++index) ASSERT_NEAR(time[index], 0.0, this->Tolerance) << index;
}

TYPED_TEST(FftTest, TransformsLeaveTheirInputAtAnyAlignment) {
  using T = TypeParam;
  constexpr std::size_t size = 256;
  const std::vector<T> signal = Narrow<T>(RandomSignal<double>(size, 3));
  TFftReal2ComplexFftw<T> fft(8);
  fft.SetAutoScaleType(fsInverseByN);
  // Holds the spectrum computed with aligned buffers, against which the offset runs are compared
  // bit for bit.
  TAlignedArray<T> reference(size + 2);
  {
    TAlignedArray<T> time(size);
    std::copy(signal.begin(), signal.end(), time.Data());
    fft.PerformFFT(reference.Data(), time.Data());
  }
  const std::vector<T> referenceSpectrum(reference.begin(), reference.end());
  for (std::size_t offset : {0u, 1u, 3u}) {
    SCOPED_TRACE(::testing::Message() << "offset " << offset);
    TOffsetBuffer<T> time(size, offset);
    // Offsets 0, 1 and 3 give the same offsets here, while the inverse's output sits one element
    // further. With offset 0 the forward buffers are thus aligned and the inverse still writes to
    // an unaligned one.
    TOffsetBuffer<T> frequency(size + 2, (offset * 5) % 4);
    TOffsetBuffer<T> back(size, offset + 1);
    time.Assign(signal);
    fft.PerformFFT(frequency.Data(), time.Data());
    EXPECT_EQ(time.Values(size), signal);
    // Exact equality: copying through aligned memory may not change the result compared with
    // transforming directly.
    EXPECT_EQ(frequency.Values(size + 2), referenceSpectrum);
    fft.PerformIFFT(frequency.Data(), back.Data());
    // FFTW's complex-to-real transforms may overwrite their input by default, so an unchanged
    // spectrum is a promise of the wrapper that needs its own check.
    EXPECT_EQ(frequency.Values(size + 2), referenceSpectrum);
    for (std::size_t index = 0; index < size; ++index) ASSERT_NEAR(back[index], signal[index], this->Tolerance);
  }
}

TYPED_TEST(FftTest, ComplexEntriesAreTheSameTransforms) {
  using T = TypeParam;
  constexpr std::size_t size = 64;
  const std::vector<T> signal = Narrow<T>(RandomSignal<double>(size, 5));
  TFftReal2ComplexFftw<T> fft(6);
  std::vector<T> packed(size + 2);
  // 33 complex bins hold the same 66 numbers as the packed buffer, in the same order.
  std::vector<std::complex<T>> bins(size / 2 + 1);
  fft.PerformFFT(packed.data(), signal.data());
  fft.PerformFFTCCS(bins.data(), signal.data());
  for (std::size_t bin = 0; bin < bins.size(); ++bin) {
    EXPECT_EQ(bins[bin].real(), packed[2 * bin]);
    EXPECT_EQ(bins[bin].imag(), packed[2 * bin + 1]);
  }
  std::vector<T> fromPacked(size);
  std::vector<T> fromBins(size);
  fft.PerformIFFT(packed.data(), fromPacked.data());
  fft.PerformiFFTCCS(bins.data(), fromBins.data());
  // No scaling is set, so both results are 64 times the signal; they are compared with each other,
  // not with the signal.
  EXPECT_EQ(fromPacked, fromBins);
}

TYPED_TEST(FftTest, ChangingTheOrderRebuildsTheTransform) {
  using T = TypeParam;
  TFftReal2ComplexFftw<T> fft(10);
  fft.SetAutoScaleType(fsInverseByN);
  // Shrinks from 1024 to 16 samples after the scaling was chosen. The buffers below fit only the
  // new size, and the round trip returns the signal only if the scaling now divides by 16.
  fft.SetOrder(4);
  const std::vector<double> signal = RandomSignal<double>(16, 9);
  const std::vector<double> expected = DirectDft(signal);
  const std::vector<T> input = Narrow<T>(signal);
  std::vector<T> spectrum(18);
  fft.PerformFFT(spectrum.data(), input.data());
  for (std::size_t index = 0; index < spectrum.size(); ++index) ASSERT_NEAR(spectrum[index], expected[index], 16 * this->Tolerance);
  std::vector<T> back(16);
  fft.PerformIFFT(spectrum.data(), back.data());
  for (std::size_t index = 0; index < back.size(); ++index) ASSERT_NEAR(back[index], input[index], this->Tolerance);
}

// The wisdom built in must hold a measured plan of every order the system
// plans: wisdom of another FFTW version or target would leave the plug-ins
// on estimated plans without a word. scripts/fftw-wisdom.sh measures it anew.
TYPED_TEST(FftTest, EmbeddedWisdomPlansEveryOrder) {
  using Fftw = TFftw<TypeParam>;
  // FFTW's planner and its wisdom are shared by the whole process and not thread-safe, so the lock
  // is held from the import until the last plan is destroyed.
  std::lock_guard lock(FftwPlannerMutex());
  ASSERT_TRUE(Fftw::ImportWisdom(EmbeddedFftwWisdom<TypeParam>()));
  for (std::int32_t order = kFftwWisdomOrders<TypeParam>.First; order <= kFftwWisdomOrders<TypeParam>.Last; ++order) {
    // With FFTW_WISDOM_ONLY the planner returns null when no fitting wisdom exists, instead of
    // measuring a new plan. That turns missing wisdom into a visible failure.
    const TFftwPlans<TypeParam> plans = MakeFftwPlans<TypeParam>(order, FFTW_MEASURE | FFTW_WISDOM_ONLY);
    EXPECT_NE(plans.Forward, nullptr) << "order " << order;
    EXPECT_NE(plans.Inverse, nullptr) << "order " << order;
    // A missing plan is reported without ending the loop, so each order gets checked; only plans
    // that exist are destroyed.
    if (plans.Forward) Fftw::Destroy(plans.Forward);
    if (plans.Inverse) Fftw::Destroy(plans.Inverse);
  }
}
