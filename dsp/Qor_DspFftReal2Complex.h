// SPDX-License-Identifier: GPL-3.0-or-later
// Size bookkeeping, scaling choice and data-order attribute shared by every
// real FFT: 2^Order real samples to the CCS half spectrum and back.
#pragma once

#include <cstdint>

#include "common/Qor_Classes.h"

// Which direction is normalised.
enum TFftAutoScaleType : std::uint8_t {
  fsForwardByN = 1,
  fsInverseByN = 2,
  fsBothBySqrtN = 4,
  fsNone = 8,
};

enum TFftDataOrder : std::uint8_t { doPackedRealImaginary = 0, doPackedComplex = 1, doComplex = 2 };

class TFftReal2Complex : public TObject {
 public:
  static constexpr std::uint8_t DefaultOrder = 13;

  // Larger orders would overflow the 32-bit sizes.
  static constexpr std::int32_t MaximumOrder = 30;

  std::int32_t Order() const { return FOrder; }
  // Raises for an order outside 0 to MaximumOrder and changes nothing.
  void SetOrder(std::int32_t order);
  std::int32_t FFTSize() const { return FFftSize; }
  // Only powers of two; anything else raises and changes nothing.
  void SetFFTSize(std::int32_t size);
  std::int32_t BinCount() const { return FBinCount; }
  void SetBinCount(std::int32_t binCount);
  double FFTSizeInverse() const { return FFFTSizeInv; }
  TFftDataOrder DataOrder() const { return FDataOrder; }
  void SetDataOrder(TFftDataOrder dataOrder);
  TFftAutoScaleType AutoScaleType() const { return FAutoScaleType; }
  void SetAutoScaleType(TFftAutoScaleType scaleType);

  // FFTSize values from one float width to the other, last index first.
  void ConvertSingleToDouble(const float* singles, double* doubles) const { ConvertWidth(singles, doubles); }
  void ConvertDoubleToSingle(const double* doubles, float* singles) const { ConvertWidth(doubles, singles); }

  TNotifyEvent OnSizeChanged;

 protected:
  explicit TFftReal2Complex(std::uint8_t order = DefaultOrder);

  // Steps run after a setter stored a different value.
  virtual void AutoScaleTypeChanged() {}
  virtual void DataOrderChanged() {}
  // Recomputes the sizes and tells OnSizeChanged; back ends then rebuild.
  virtual void OrderChanged();


 private:
  template <class TSource, class TDestination>
  void ConvertWidth(const TSource* source, TDestination* destination) const {
    for (std::int32_t index = FFftSize; index-- > 0;) destination[index] = static_cast<TDestination>(source[index]);
  }

  static void CheckOrder(std::int32_t order);
  void CalculateSizes();

  std::int32_t FBinCount = 0;
  std::int32_t FFftSize = 0;
  double FFFTSizeInv = 0;
  TFftAutoScaleType FAutoScaleType = fsNone;
  TFftDataOrder FDataOrder = doPackedRealImaginary;
  std::int32_t FOrder;
};
