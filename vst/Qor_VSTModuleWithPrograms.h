// SPDX-License-Identifier: GPL-3.0-or-later
// The module layer for parameter declarations and values, programs, state chunks and parameter categories.
#pragma once

#include "Qor_VSTModuleWithMidi.h"

class TVSTModuleWithPrograms : public TVSTModuleWithMidi {
 public:
  TVSTModuleWithPrograms();
  ~TVSTModuleWithPrograms() override;
};
