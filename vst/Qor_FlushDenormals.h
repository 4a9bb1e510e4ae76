// SPDX-License-Identifier: GPL-3.0-or-later
// Denormal samples slow floating-point arithmetic (an FFT, a filter's
// feedback) down several times on x86. While an object of this class lives,
// they count as zero; the caller's own floating-point mode comes back when it
// goes, so the host's is never changed behind its back.
#pragma once

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

class TFlushDenormals {
 public:
#if defined(__SSE__)
  TFlushDenormals() : FSaved(_mm_getcsr()) { _mm_setcsr(FSaved | kFlushToZero | kDenormalsAreZero); }
  ~TFlushDenormals() { _mm_setcsr(FSaved); }
  TFlushDenormals(const TFlushDenormals&) = delete;
  TFlushDenormals& operator=(const TFlushDenormals&) = delete;

 private:
  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x0040;
  unsigned FSaved;
#endif
};
