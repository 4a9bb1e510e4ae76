// SPDX-License-Identifier: GPL-3.0-or-later
// The phase rotator's module.
#pragma once

#include "Qor_VSTModule.h"

class TSorvantaPhaseModule : public TVSTModule {
 public:
  TSorvantaPhaseModule();
  ~TSorvantaPhaseModule() override;

  void DeclarationClasses(std::vector<std::string>& names) const override;
};
