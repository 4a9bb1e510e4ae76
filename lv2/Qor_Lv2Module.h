// SPDX-License-Identifier: GPL-3.0-or-later
// A module the LV2 adapter drives through its own C++ interface: made
// through the entry, opened at a sample rate, closed with its owner. The
// module's values are real parameter values, as LV2 ports carry them, so no
// call goes through the effect record's normalised parameters or opcodes.
#pragma once

#include "lv2/Qor_Lv2Entry.h"

// A sample rate every module ignores, keeping its declared one.
inline constexpr double kLv2DeclaredSampleRate = 0.0;

class TLv2Module {
 public:
  // Raises Exception when the entry makes no module.
  TLv2Module(const TLv2Entry& Entry, double SampleRate);
  ~TLv2Module();
  TLv2Module(const TLv2Module&) = delete;
  TLv2Module& operator=(const TLv2Module&) = delete;

  TVSTModule& operator*() const { return *FModule; }
  TVSTModule* operator->() const { return FModule; }

 private:
  TVSTModule* FModule;
};
