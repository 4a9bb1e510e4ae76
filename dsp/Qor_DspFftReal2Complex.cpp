// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/Qor_DspFftReal2Complex.h"

#include <cmath>

#include "common/Qor_Exception.h"

namespace {
// How far log2 of a size may lie from an integer and still count as 2^n.
constexpr double PowerOfTwoTolerance = 1e-10;
}  // namespace

TFftReal2Complex::TFftReal2Complex(std::uint8_t order) : FOrder(order) {
  CheckOrder(order);
  CalculateSizes();
}

void TFftReal2Complex::CheckOrder(std::int32_t order) {
  // SetOrder calls this before it stores anything, so a rejected order leaves the object as it
  // was. The constructor runs it before CalculateSizes, so sizes are never computed from an order
  // out of range.
  if (order < 0 || order > MaximumOrder) throw Exception(FormatText("FFT order out of range (%d)", order));
}

void TFftReal2Complex::CalculateSizes() {
  // Order 13 gives 8192 samples and 4097 bins, the bins running from 0 up to and including the
  // Nyquist frequency.
  FFftSize = static_cast<std::int32_t>(std::lround(std::pow(2.0, FOrder)));
  FBinCount = FFftSize / 2 + 1;
  FFFTSizeInv = 1.0 / FFftSize;
}

void TFftReal2Complex::SetOrder(std::int32_t order) {
  if (order == FOrder) return;
  CheckOrder(order);
  FOrder = order;
  OrderChanged();
}

void TFftReal2Complex::OrderChanged() {
  CalculateSizes();
  // The sizes are already new when the handler runs, but an overriding back end rebuilds only
  // after this returns, so a handler must not transform here.
  if (OnSizeChanged) OnSizeChanged(this);
}

void TFftReal2Complex::SetFFTSize(std::int32_t size) {
  if (size == FFftSize) return;
  // Zero and negative sizes become NAN, which fails every comparison, so the negated test below
  // raises for them too.
  const double exponent = size > 0 ? std::log2(static_cast<double>(size)) : NAN;
  if (!(std::fabs(exponent - std::round(exponent)) <= PowerOfTwoTolerance))
    throw Exception("This FFT only works for a size of 2^n");
  SetOrder(static_cast<std::int32_t>(std::lround(exponent)));
}

void TFftReal2Complex::SetBinCount(std::int32_t binCount) {
  // Inverts FFTSize / 2 + 1: 4097 bins ask for 8192 samples.
  if (binCount != FBinCount) SetFFTSize(2 * binCount - 2);
}

void TFftReal2Complex::SetDataOrder(TFftDataOrder dataOrder) {
  if (dataOrder == FDataOrder) return;
  FDataOrder = dataOrder;
  DataOrderChanged();
}

void TFftReal2Complex::SetAutoScaleType(TFftAutoScaleType scaleType) {
  if (scaleType == FAutoScaleType) return;
  FAutoScaleType = scaleType;
  AutoScaleTypeChanged();
}
