// SPDX-License-Identifier: GPL-3.0-or-later
// The direct-form FIR the convolver is measured against, vectorised by the
// compiler (AVX2 with FMA where the processor has them).
#pragma once

#include <cstddef>
#include <vector>

class TDirectFir {
 public:
  TDirectFir(const std::vector<float>& taps, std::size_t maximumBlock);
  void Process(const float* input, float* output, std::size_t count);

 private:
  std::vector<float> FTaps;
  std::vector<float> FHistory;  // taps - 1 older samples, then the block
  bool FUseAvx2;
};
