// SPDX-License-Identifier: GPL-3.0-or-later
// Measures FFTW plans for the sizes the system uses and writes them as
// wisdom text, one file per precision. scripts/fftw-wisdom.sh runs it on
// each target; the build embeds the files it wrote (dsp/wisdom/), so that no
// instance waits for FFTW's measurements and two builds embed the same plans.
#include <string>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "dsp/Qor_FftwPlanner.h"

namespace {

template <class T>
bool WriteWisdom(const char* path) {
  for (std::int32_t order = kFftwWisdomOrders<T>.First; order <= kFftwWisdomOrders<T>.Last; ++order) {
    const TFftwPlans<T> plans = MakeFftwPlans<T>(order, FFTW_MEASURE);
    TFftw<T>::Destroy(plans.Forward);
    TFftw<T>::Destroy(plans.Inverse);
  }
  char* wisdom = TFftw<T>::ExportWisdom();
  std::ofstream output(path, std::ios::binary);
  output << wisdom;
  std::free(wisdom);
  return output.good();
}

}  // namespace

int main(int argumentCount, char** arguments) {
  if (argumentCount != 3) {
    std::cerr << "usage: " << arguments[0] << " FLOAT.wisdom DOUBLE.wisdom\n";
    return 2;
  }
  return WriteWisdom<float>(arguments[1]) && WriteWisdom<double>(arguments[2]) ? 0 : 1;
}
