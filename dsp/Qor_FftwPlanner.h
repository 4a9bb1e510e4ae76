// SPDX-License-Identifier: GPL-3.0-or-later
// FFTW's real transforms behind one interface for both float widths, and the
// process-wide plans: made once per size, under the one planner lock.
#pragma once

#include <fftw3.h>

#include <cstdint>
#include <mutex>
#include <type_traits>

#include "common/Qor_MemoryUtils.h"

template <class T>
struct TFftw;

template <>
struct TFftw<float> {
  using Plan = fftwf_plan;
  using Complex = fftwf_complex;
  static Plan PlanForward(int size, float* time, Complex* frequency, unsigned flags) {
    return fftwf_plan_dft_r2c_1d(size, time, frequency, flags);
  }
  static Plan PlanInverse(int size, Complex* frequency, float* time, unsigned flags) {
    return fftwf_plan_dft_c2r_1d(size, frequency, time, flags);
  }
  static void ExecuteForward(Plan plan, float* time, Complex* frequency) { fftwf_execute_dft_r2c(plan, time, frequency); }
  static void ExecuteInverse(Plan plan, Complex* frequency, float* time) { fftwf_execute_dft_c2r(plan, frequency, time); }
  static void Destroy(Plan plan) { fftwf_destroy_plan(plan); }
  static int AlignmentOf(const float* data) { return fftwf_alignment_of(const_cast<float*>(data)); }
  static int ImportWisdom(const char* wisdom) { return fftwf_import_wisdom_from_string(wisdom); }
  static char* ExportWisdom() { return fftwf_export_wisdom_to_string(); }
  static void Cleanup() { fftwf_cleanup(); }
};

template <>
struct TFftw<double> {
  using Plan = fftw_plan;
  using Complex = fftw_complex;
  static Plan PlanForward(int size, double* time, Complex* frequency, unsigned flags) {
    return fftw_plan_dft_r2c_1d(size, time, frequency, flags);
  }
  static Plan PlanInverse(int size, Complex* frequency, double* time, unsigned flags) {
    return fftw_plan_dft_c2r_1d(size, frequency, time, flags);
  }
  static void ExecuteForward(Plan plan, double* time, Complex* frequency) { fftw_execute_dft_r2c(plan, time, frequency); }
  static void ExecuteInverse(Plan plan, Complex* frequency, double* time) { fftw_execute_dft_c2r(plan, frequency, time); }
  static void Destroy(Plan plan) { fftw_destroy_plan(plan); }
  static int AlignmentOf(const double* data) { return fftw_alignment_of(const_cast<double*>(data)); }
  static int ImportWisdom(const char* wisdom) { return fftw_import_wisdom_from_string(wisdom); }
  static char* ExportWisdom() { return fftw_export_wisdom_to_string(); }
  static void Cleanup() { fftw_cleanup(); }
};

// The forward and inverse plan of one size, made out of place on buffers
// aligned like every DSP buffer; executed on other arrays of that alignment.
template <class T>
struct TFftwPlans {
  typename TFftw<T>::Plan Forward = nullptr;
  typename TFftw<T>::Plan Inverse = nullptr;
};

// Makes the plans of 2^order points with `flags`; either may come back null
// (FFTW_WISDOM_ONLY without matching wisdom). Call with the planner lock held.
template <class T>
TFftwPlans<T> MakeFftwPlans(std::int32_t order, unsigned flags) {
  const int size = 1 << order;
  // Measuring planners overwrite their arrays: plan on scratch of the right alignment.
  TAlignedArray<T> time(static_cast<std::size_t>(size));
  TAlignedArray<T> frequency(static_cast<std::size_t>(size) + 2);
  auto* spectrum = reinterpret_cast<typename TFftw<T>::Complex*>(frequency.Data());
  return {TFftw<T>::PlanForward(size, time.Data(), spectrum, flags),
          TFftw<T>::PlanInverse(size, spectrum, time.Data(), flags)};
}

// The orders whose plans the embedded wisdom holds: the convolver's stages
// (8 to 17) and the kernel design (12 for 2048 taps to 17 for 65536, the
// extended low end at 384 kHz and above), with smaller sizes below them.
struct TFftwWisdomOrders {
  std::int32_t First;
  std::int32_t Last;
};
template <class T>
inline constexpr TFftwWisdomOrders kFftwWisdomOrders{6, 17};
template <>
inline constexpr TFftwWisdomOrders kFftwWisdomOrders<double>{6, 13};

// The wisdom built into the library: this target's files in dsp/wisdom/.
extern const char* const QorFftwWisdomFloat;
extern const char* const QorFftwWisdomDouble;
template <class T>
const char* EmbeddedFftwWisdom() {
  if constexpr (std::is_same_v<T, float>)
    return QorFftwWisdomFloat;
  else
    return QorFftwWisdomDouble;
}

// FFTW's planner is not thread-safe: every plan is made and destroyed under this lock.
std::mutex& FftwPlannerMutex();

// The plans of 2^order points, shared by every object of the process and
// kept until the process ends. Measured plans come from the wisdom built into
// the library; sizes without wisdom are planned by estimate, so no call waits
// for FFTW's measurements.
template <class T>
const TFftwPlans<T>& SharedFftwPlans(std::int32_t order);
