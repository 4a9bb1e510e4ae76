// SPDX-License-Identifier: GPL-3.0-or-later
// Build step: measures FFTW plans for the sizes the system uses and writes
// them as C++ source, so that no instance waits for FFTW's measurements.
#include <string>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "dsp/Qor_FftwPlanner.h"

namespace {

// Convolver stages use orders 8 to 17, the kernel design orders 12 (2048
// taps) to 17 (65536: the extended low end at 384 kHz and above).
constexpr std::int32_t FirstFloatOrder = 6;
constexpr std::int32_t LastFloatOrder = 17;
constexpr std::int32_t FirstDoubleOrder = 6;
constexpr std::int32_t LastDoubleOrder = 13;

template <class T>
std::string MeasureWisdom(std::int32_t firstOrder, std::int32_t lastOrder) {
  for (std::int32_t order = firstOrder; order <= lastOrder; ++order) {
    const TFftwPlans<T> plans = MakeFftwPlans<T>(order, FFTW_MEASURE);
    TFftw<T>::Destroy(plans.Forward);
    TFftw<T>::Destroy(plans.Inverse);
  }
  char* wisdom = TFftw<T>::ExportWisdom();
  std::string text(wisdom);
  std::free(wisdom);
  return text;
}

}  // namespace

int main(int argumentCount, char** arguments) {
  if (argumentCount != 2) {
    std::cerr << "usage: " << arguments[0] << " OUTPUT.cpp\n";
    return 2;
  }
  std::ofstream output(arguments[1]);
  output << "// SPDX-License-Identifier: GPL-3.0-or-later\n// Generated at build time by Qor_FftwWisdomMaker.\n"
         << "extern const char* const QorFftwWisdomFloat = R\"wisdom("
         << MeasureWisdom<float>(FirstFloatOrder, LastFloatOrder) << ")wisdom\";\n"
         << "extern const char* const QorFftwWisdomDouble = R\"wisdom("
         << MeasureWisdom<double>(FirstDoubleOrder, LastDoubleOrder) << ")wisdom\";\n";
  return output.good() ? 0 : 1;
}
