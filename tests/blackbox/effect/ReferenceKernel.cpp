// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/blackbox/effect/ReferenceKernel.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// The rotation of bin k (1 <= k < N) in radians.
double BinAngle(double Angle, int Bin, int Bins, bool SuppressRinging) {
  return SuppressRinging ? Angle * (1.0 - static_cast<double>(Bin - 1) / Bins) : Angle;
}

}  // namespace

double ReferenceAngle(float Degrees) {
  // The design's degree factor is pi/180 rounded to single precision.
  const double Angle = static_cast<double>(Degrees) * static_cast<double>(static_cast<float>(kPi / 180.0));
  return Angle > kPi ? Angle - 2.0 * kPi : Angle;
}

std::vector<double> ReferenceKernel(float Degrees, bool SuppressRinging, int Length) {
  const int Bins = Length;           // bins 0 .. Bins, Bins = Nyquist
  const int Period = 2 * Length;     // samples of the inverse transform
  const double Angle = ReferenceAngle(Degrees);

  // The inverse real DFT written out: x(t) = (X0 + XN (-1)^t + 2 sum Re(Xk e^(j 2 pi k t / M))) / M.
  std::vector<double> Cosine(static_cast<std::size_t>(Period)), Sine(static_cast<std::size_t>(Period));
  for (int Index = 0; Index < Period; ++Index) {
    Cosine[static_cast<std::size_t>(Index)] = std::cos(2.0 * kPi * Index / Period);
    Sine[static_cast<std::size_t>(Index)] = std::sin(2.0 * kPi * Index / Period);
  }
  std::vector<double> BinCos(static_cast<std::size_t>(Bins)), BinSin(static_cast<std::size_t>(Bins));
  for (int Bin = 1; Bin < Bins; ++Bin) {
    BinCos[static_cast<std::size_t>(Bin)] = std::cos(BinAngle(Angle, Bin, Bins, SuppressRinging));
    BinSin[static_cast<std::size_t>(Bin)] = std::sin(BinAngle(Angle, Bin, Bins, SuppressRinging));
  }

  std::vector<double> Kernel(static_cast<std::size_t>(Length));
  for (int Tap = 0; Tap < Length; ++Tap) {
    // Tap N/2 is time zero; earlier taps are negative times of the period.
    const int Time = (Tap - Length / 2 + Period) % Period;
    double Sum = 1.0 + (Time % 2 == 0 ? 1.0 : -1.0);
    for (int Bin = 1; Bin < Bins; ++Bin) {
      const auto Phase = static_cast<std::size_t>((static_cast<long>(Bin) * Time) % Period);
      Sum += 2.0 * (BinCos[static_cast<std::size_t>(Bin)] * Cosine[Phase] - BinSin[static_cast<std::size_t>(Bin)] * Sine[Phase]);
    }
    const double Theta = 2.0 * kPi * Tap / (Length - 1);
    const double Blackman = 0.42 - 0.5 * std::cos(Theta) + 0.08 * std::cos(2.0 * Theta);
    Kernel[static_cast<std::size_t>(Tap)] = Sum / Period * Blackman;
  }
  return Kernel;
}
