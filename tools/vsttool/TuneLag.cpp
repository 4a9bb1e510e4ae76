// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/TuneLag.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "common/Qor_MemoryUtils.h"
#include "dsp/Qor_DspFft.h"

namespace {

using Complex = std::complex<float>;

constexpr double kDegreesPerHalfTurn = 180.0;
// The best peak's lobe: around it as far as the correlation stays above this
// fraction of the peak. It holds the ripple of sounds beating in the
// correlation; a repeating sound dips below it between its periods.
constexpr double kLobeFraction = 0.7;

// The order of the smallest transform that holds Frames: a shorter one would
// wrap the lags around.
std::uint8_t OrderFor(int64_t Frames) {
  int32_t Order = 1;
  while (Order <= TFftReal2Complex::MaximumOrder && (int64_t{1} << Order) < Frames) ++Order;
  if (Order > TFftReal2Complex::MaximumOrder)
    throw std::invalid_argument("the stretch is too long to correlate: give a shorter --excerpt");
  return static_cast<std::uint8_t>(Order);
}

// The cross-spectrum of the analytic signals, summed over channel pairs:
// the bins between DC and Nyquist alone (an analytic signal has no negative
// frequencies; DC and Nyquist have no phase to turn).
class CrossSpectrum {
 public:
  explicit CrossSpectrum(std::uint8_t Order)
      : FFft(Order),
        FSize(FFft.FFTSize()),
        FTime(static_cast<std::size_t>(FSize)),
        FTrack(Bins()),
        FReference(Bins()),
        FProduct(Bins()) {}

  void Add(const AudioStretch& Track, int TrackChannel, const AudioStretch& Reference, int ReferenceChannel,
           int64_t Frames) {
    Transform(Track, TrackChannel, Frames, FTrack);
    Transform(Reference, ReferenceChannel, Frames, FReference);
    const Complex* TrackBins = AsComplex(FTrack);
    const Complex* ReferenceBins = AsComplex(FReference);
    Complex* Products = AsComplex(FProduct);
    for (int64_t Bin = 1; Bin < FSize / 2; ++Bin) Products[Bin] += ReferenceBins[Bin] * std::conj(TrackBins[Bin]);
  }

  // The complex correlation at lags -MaxLag to MaxLag, scaled as the sums
  // of the track's and the reference's products over their frames.
  std::vector<std::complex<double>> Correlations(int64_t MaxLag) {
    std::vector<std::complex<double>> Values(static_cast<std::size_t>(2 * MaxLag + 1));
    // The real inverse of a half spectrum H gives 2 Re of the sum over its
    // positive bins; that of -j H gives 2 Im. The positive bins of a real
    // signal hold half of N times its energy.
    Complex* Products = AsComplex(FProduct);
    Complex* Quadrature = AsComplex(FReference);
    for (int64_t Bin = 0; Bin <= FSize / 2; ++Bin) Quadrature[Bin] = Complex(Products[Bin].imag(), -Products[Bin].real());
    const double Scale = 1.0 / static_cast<double>(FSize);
    const auto Take = [&](TAlignedArray<float>& Spectrum, auto Store) {
      FFft.PerformIFFTDestroyingInput(Spectrum.Data(), FTime.Data());
      for (int64_t Lag = -MaxLag; Lag <= MaxLag; ++Lag)
        Store(Values[static_cast<std::size_t>(Lag + MaxLag)], FTime[static_cast<std::size_t>((Lag + FSize) % FSize)] * Scale);
    };
    Take(FProduct, [](std::complex<double>& Value, double Part) { Value.real(Part); });
    Take(FReference, [](std::complex<double>& Value, double Part) { Value.imag(Part); });
    return Values;
  }

 private:
  std::size_t Bins() const { return static_cast<std::size_t>(FSize) + 2; }
  static Complex* AsComplex(TAlignedArray<float>& Spectrum) { return reinterpret_cast<Complex*>(Spectrum.Data()); }

  void Transform(const AudioStretch& Audio, int Channel, int64_t Frames, TAlignedArray<float>& Spectrum) {
    for (int64_t Frame = 0; Frame < Frames; ++Frame) FTime[static_cast<std::size_t>(Frame)] = Audio.At(Frame, Channel);
    std::fill(FTime.Data() + Frames, FTime.Data() + FSize, 0.0f);
    FFft.PerformFFT(Spectrum.Data(), FTime.Data());
  }

  TRealFft32 FFft;
  int64_t FSize;
  TAlignedArray<float> FTime, FTrack, FReference, FProduct;
};

// The energy of a stretch, its channels paired as Compare pairs them, and of
// its first and last frames: what a lag leaves of it is the total less one end.
class EdgeEnergies {
 public:
  EdgeEnergies(const AudioStretch& Audio, int Pairs, int64_t Frames, int64_t MaxLag)
      : FHead(static_cast<std::size_t>(std::min(MaxLag, Frames) + 1)), FTail(FHead.size()) {
    const auto Energy = [&](int64_t Frame) {
      double Sum = 0.0;
      for (int Pair = 0; Pair < Pairs; ++Pair) Sum += std::norm(Audio.At(Frame, Pair % Audio.Channels));
      return Sum;
    };
    for (int64_t Frame = 0; Frame < Frames; ++Frame) FTotal += Energy(Frame);
    for (std::size_t Count = 1; Count < FHead.size(); ++Count) {
      FHead[Count] = FHead[Count - 1] + Energy(static_cast<int64_t>(Count) - 1);
      FTail[Count] = FTail[Count - 1] + Energy(Frames - static_cast<int64_t>(Count));
    }
  }

  // Without the first or the last Count frames (all of it beyond the ends kept).
  double WithoutHead(int64_t Count) const { return FTotal - FHead[Clamped(Count)]; }
  double WithoutTail(int64_t Count) const { return FTotal - FTail[Clamped(Count)]; }

 private:
  std::size_t Clamped(int64_t Count) const { return std::min(static_cast<std::size_t>(Count), FHead.size() - 1); }

  double FTotal = 0.0;
  std::vector<double> FHead, FTail;
};

// Where a parabola through the peak and its neighbours peaks, from -0.5 to
// 0.5 frames off the peak, and its height there.
std::pair<double, double> ParabolicPeak(double Before, double Peak, double After) {
  const double Curvature = Before - 2.0 * Peak + After;
  if (!(Curvature < 0.0)) return {0.0, Peak};
  const double Offset = 0.5 * (Before - After) / Curvature;
  return {Offset, Peak - 0.25 * (Before - After) * Offset};
}

CorrelationPeak Runner(const std::vector<double>& Magnitudes, std::size_t Best, int64_t MaxLag) {
  const double Floor = kLobeFraction * Magnitudes[Best];
  std::size_t Low = Best, High = Best;
  while (Low > 0 && Magnitudes[Low - 1] >= Floor) --Low;
  while (High + 1 < Magnitudes.size() && Magnitudes[High + 1] >= Floor) ++High;
  CorrelationPeak Found{0.0, 0.0};
  const auto Consider = [&](std::size_t Index) {
    if (Index != Best && Magnitudes[Index] > Found.Correlation)
      Found = {static_cast<double>(static_cast<int64_t>(Index) - MaxLag), Magnitudes[Index]};
  };
  for (std::size_t Index = 0; Index < Magnitudes.size(); ++Index)
    if (Index < Low || Index > High) Consider(Index);
  // A lobe that fills the window to its edge: the lag is told apart no better than that.
  if (Low == 0) Consider(0);
  if (High + 1 == Magnitudes.size()) Consider(High);
  return Found;
}

}  // namespace

LagEstimate EstimateLag(const AudioStretch& Track, const AudioStretch& Reference, int64_t MaxLag) {
  const int64_t Frames = std::min(Track.Frames, Reference.Frames);
  const int Pairs = std::max(Track.Channels, Reference.Channels);
  CrossSpectrum Spectrum(OrderFor(Frames + MaxLag));
  for (int Pair = 0; Pair < Pairs; ++Pair)
    Spectrum.Add(Track, Pair % Track.Channels, Reference, Pair % Reference.Channels, Frames);
  const std::vector<std::complex<double>> Correlations = Spectrum.Correlations(MaxLag);

  // Normalised over the frames that overlap at each lag: a steady sound
  // correlates as well at every lag.
  const EdgeEnergies TrackEnergies(Track, Pairs, Frames, MaxLag), ReferenceEnergies(Reference, Pairs, Frames, MaxLag);
  std::vector<double> Magnitudes(Correlations.size());
  for (int64_t Lag = -MaxLag; Lag <= MaxLag; ++Lag) {
    const auto Index = static_cast<std::size_t>(Lag + MaxLag);
    const double Energies = Lag >= 0 ? TrackEnergies.WithoutTail(Lag) * ReferenceEnergies.WithoutHead(Lag)
                                     : TrackEnergies.WithoutHead(-Lag) * ReferenceEnergies.WithoutTail(-Lag);
    Magnitudes[Index] = Energies > 0.0 ? std::min(1.0, std::abs(Correlations[Index]) / std::sqrt(Energies)) : 0.0;
  }
  const auto Best = static_cast<std::size_t>(std::ranges::max_element(Magnitudes) - Magnitudes.begin());
  const bool AtEdge = MaxLag > 0 && (Best == 0 || Best + 1 == Magnitudes.size());
  const auto [Offset, Height] = AtEdge || MaxLag == 0
                                    ? std::pair(0.0, Magnitudes[Best])
                                    : ParabolicPeak(Magnitudes[Best - 1], Magnitudes[Best], Magnitudes[Best + 1]);
  const int64_t WholeLag = static_cast<int64_t>(Best) - MaxLag;
  return {{static_cast<double>(WholeLag) + Offset, std::min(Height, 1.0)},
          WholeLag,
          std::arg(Correlations[Best]) * kDegreesPerHalfTurn / std::numbers::pi,
          Runner(Magnitudes, Best, MaxLag),
          AtEdge};
}
