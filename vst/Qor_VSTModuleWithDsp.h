// SPDX-License-Identifier: GPL-3.0-or-later
// The module layer for processing modes, block adaptation, processing components and the author's process callbacks.
#pragma once

#include "Qor_VSTModuleWithPrograms.h"

class TDspVSTModule : public TVSTModuleWithPrograms {
 public:
  TDspVSTModule();
  ~TDspVSTModule() override;
};
