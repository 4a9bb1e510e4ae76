// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Qor_GuiVector.h"

// Carries coordinate changes to the shape's listener: a setter stores the new value, then calls
// its change step, which by default ends here.
void TGuiCustomGeometricShape::Changed() {
  if (FOnChange) FOnChange(this);
}

void TGuiCustomLine::SetXA(TFixed24Dot8Point value) {
  if (value == FXA) return;
  FXA = value;
  XAChanged();
}

void TGuiCustomLine::SetYA(TFixed24Dot8Point value) {
  if (value == FYA) return;
  FYA = value;
  YAChanged();
}

void TGuiCustomLine::SetXB(TFixed24Dot8Point value) {
  if (value == FXB) return;
  FXB = value;
  XBChanged();
}

void TGuiCustomLine::SetYB(TFixed24Dot8Point value) {
  if (value == FYB) return;
  FYB = value;
  YBChanged();
}

// Writes the fields directly, so the destination's change steps do not run. A destination that is
// not a line receives only OnChange.
void TGuiCustomLine::AssignTo(TGuiCustomGeometricShape& destination) const {
  TGuiCustomGeometricShape::AssignTo(destination);
  if (auto* line = dynamic_cast<TGuiCustomLine*>(&destination)) {
    line->FXA = FXA;
    line->FYA = FYA;
    line->FXB = FXB;
    line->FYB = FYB;
  }
}
