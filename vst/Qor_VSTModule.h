// SPDX-License-Identifier: GPL-3.0-or-later
// The class plug-in modules derive from: after construction it reads the
// module's declaration and runs the creation callback.
#pragma once

#include <string>
#include <vector>

#include "vst/Qor_VSTModuleWithDsp.h"

class TVSTModule : public TDspVSTModule {
 public:
  TVSTModule();
  ~TVSTModule() override;

  void AfterConstruction() override;

  // The classes whose declarations apply, from this one down to the module's
  // own class; each derived module class appends its name.
  virtual void DeclarationClasses(std::vector<std::string>& names) const;

 private:
  // False when the reading ended early (no declaration, or a failure in one).
  bool ReadDeclarations();
};
