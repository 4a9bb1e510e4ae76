// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/Qor_DspFftReal2ComplexFftw.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "dsp/Qor_FftwPlanner.h"

namespace {

template <class T>
bool Overlap(const T* first, std::size_t firstCount, const T* second, std::size_t secondCount) {
  // std::less orders pointers into unrelated arrays, for which a plain < gives no guaranteed
  // result. The ranges are half open, so buffers that merely touch do not overlap.
  const std::less<const T*> before;
  return before(first, second + secondCount) && before(second, first + firstCount);
}

template <class T>
typename TFftw<T>::Complex* AsComplex(T* data) {
  return reinterpret_cast<typename TFftw<T>::Complex*>(data);
}

}  // namespace

template <class T>
TFftReal2ComplexFftw<T>::TFftReal2ComplexFftw(std::uint8_t order) : TFftReal2Complex(order) {
  // The base constructor only computes sizes, so the plan, buffers and scales have to be set up
  // here before the first transform.
  SetDataOrder(doComplex);
  RecreateSpec();
}

template <class T>
void TFftReal2ComplexFftw<T>::RecreateSpec() {
  FSpec = &SharedFftwPlans<T>(Order());
  const auto spectrumSize = static_cast<std::size_t>(FFTSize()) + 2;
  // Both buffers hold N + 2 values because either may have to carry a whole spectrum. They belong
  // to the object and are overwritten by transforms, so one object must not run two transforms at
  // the same time.
  FWorkBuffer.Resize(spectrumSize);
  FStagingBuffer.Resize(spectrumSize);
  const T byN = static_cast<T>(FFTSizeInverse());
  const T bySqrtN = static_cast<T>(std::sqrt(FFTSizeInverse()));
  // FFTW normalises neither direction. With N = 4, fsBothBySqrtN applies 0.5 each way and so 1/4
  // over a round trip, while fsNone returns the signal multiplied by 4.
  FForwardScale = AutoScaleType() == fsForwardByN ? byN : AutoScaleType() == fsBothBySqrtN ? bySqrtN : T(1);
  FInverseScale = AutoScaleType() == fsInverseByN ? byN : AutoScaleType() == fsBothBySqrtN ? bySqrtN : T(1);
}

// FFTW executes a plan only on arrays with the alignment it was planned for.
template <class T>
bool TFftReal2ComplexFftw<T>::CanTakeDirectly(const T* data) const {
  return TFftw<T>::AlignmentOf(data) == 0;
}

template <class T>
void TFftReal2ComplexFftw<T>::Scale(T* data, std::int32_t count, T factor) const {
  // An exact comparison is enough, since unscaled directions are given the literal 1.
  if (factor == T(1)) return;
  for (std::int32_t index = 0; index < count; ++index) data[index] *= factor;
}

template <class T>
void TFftReal2ComplexFftw<T>::PerformFFT(T* frequencyDomain, const T* timeDomain) {
  const std::int32_t size = FFTSize();
  const auto timeCount = static_cast<std::size_t>(size);
  const auto spectrumCount = timeCount + 2;
  // r2c out of place preserves its input; copying keeps plans on aligned data.
  const T* source = timeDomain;
  if (!CanTakeDirectly(timeDomain)) {
    std::memcpy(FWorkBuffer.Data(), timeDomain, timeCount * sizeof(T));
    source = FWorkBuffer.Data();
  }
  // The plan is out of place, so a spectrum written over its own input goes through the staging
  // buffer. The test uses `source`, which may by now be the work buffer rather than the caller's
  // data.
  const bool direct = CanTakeDirectly(frequencyDomain) && !Overlap(source, timeCount, frequencyDomain, spectrumCount);
  T* destination = direct ? frequencyDomain : FStagingBuffer.Data();
  TFftw<T>::ExecuteForward(FSpec->Forward, const_cast<T*>(source), AsComplex(destination));
  Scale(destination, size + 2, FForwardScale);
  if (!direct) std::memcpy(frequencyDomain, destination, spectrumCount * sizeof(T));
}

template <class T>
void TFftReal2ComplexFftw<T>::PerformIFFT(const T* frequencyDomain, T* timeDomain) {
  // c2r destroys its input: transform a copy.
  std::memcpy(FWorkBuffer.Data(), frequencyDomain, FWorkBuffer.Count() * sizeof(T));
  // No overlap test is needed: the input already sits in the work buffer, so `timeDomain` may even
  // be the spectrum's own memory.
  const bool direct = CanTakeDirectly(timeDomain);
  T* destination = direct ? timeDomain : FStagingBuffer.Data();
  TFftw<T>::ExecuteInverse(FSpec->Inverse, AsComplex(FWorkBuffer.Data()), destination);
  Scale(destination, FFTSize(), FInverseScale);
  if (!direct) std::memcpy(timeDomain, destination, static_cast<std::size_t>(FFTSize()) * sizeof(T));
}

template <class T>
void TFftReal2ComplexFftw<T>::PerformIFFTDestroyingInput(T* frequencyDomain, T* timeDomain) {
  // Neither alignment nor overlap is checked, and neither internal buffer is used; the caller's
  // pointers go straight to the plan.
  TFftw<T>::ExecuteInverse(FSpec->Inverse, AsComplex(frequencyDomain), timeDomain);
  Scale(timeDomain, FFTSize(), FInverseScale);
}

// The member definitions are visible only in this source file, so the two widths that others link
// against are instantiated here.
template class TFftReal2ComplexFftw<float>;
template class TFftReal2ComplexFftw<double>;
