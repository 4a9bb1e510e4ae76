// SPDX-License-Identifier: GPL-3.0-or-later
#include "vst/Qor_VSTModule.h"

TVSTModule::TVSTModule() = default;

TVSTModule::~TVSTModule() = default;

void TVSTModule::DeclarationClasses(std::vector<std::string>& names) const { names.emplace_back("TVSTModule"); }

void TVSTModule::AfterConstruction() {
  // The old create order that the declaration sets runs the creation callback
  // right after reading; the base runs it otherwise.
  if (ReadDeclarations() && OldCreateOrder()) DoCreate();
  TDspVSTModule::AfterConstruction();
}

bool TVSTModule::ReadDeclarations() {
  std::vector<std::string> classes;
  DeclarationClasses(classes);
  try {
    bool found = false;
    for (const std::string& name : classes) {
      const TDeclaration* declaration = FindDeclaration(name);
      if (!declaration) continue;
      found = true;
      BeginReadDeclaration();
      SetOldCreateOrder(true);
      for (const TDeclaredProperty& property : declaration->Properties) SetDeclaredProperty(property);
      if (OnInitialize) OnInitialize(this);
    }
    if (!found) GetDeclaration(classes.back());  // raises the missing-resource error
    EndReadDeclaration();
    return true;
  } catch (...) {
    // Construction completes with what was read so far.
    return false;
  }
}
