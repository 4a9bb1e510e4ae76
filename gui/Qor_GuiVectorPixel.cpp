// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Qor_GuiVectorPixel.h"

// Keeps a shape with its two draw delegates and passes changes of colour or opacity on to one
// listener. The setters return early on an equal value, so FOnChanged hears of real changes only.
TCustomGuiPixelPrimitive::TCustomGuiPixelPrimitive(std::unique_ptr<TGuiCustomGeometricShape> shape)
    : FGeometricShape(std::move(shape)),
      FDrawDraft(this, &TCustomGuiPixelPrimitive::DoDrawDraft),
      FDraw(this, &TCustomGuiPixelPrimitive::DoDraw) {}

void TCustomGuiPixelPrimitive::Changed() {
  if (FOnChanged) FOnChanged(this);
}

void TCustomGuiPixelPrimitive::AssignTo(TCustomGuiPixelPrimitive& destination) const {
  destination.GeometricShape().Assign(*FGeometricShape);
  destination.FOnChanged = FOnChanged;
}

void TCustomGuiPixelSimplePrimitive::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  ColorChanged();
}

void TCustomGuiPixelSimplePrimitive::SetAlpha(std::uint8_t alpha) {
  if (alpha == FAlpha) return;
  FAlpha = alpha;
  AlphaChanged();
}

void TCustomGuiPixelSimplePrimitive::AssignTo(TCustomGuiPixelPrimitive& destination) const {
  TCustomGuiPixelPrimitive::AssignTo(destination);
  // A destination of another kind still gets shape and event. The fields are written directly, so
  // neither ColorChanged nor AlphaChanged runs.
  if (auto* simple = dynamic_cast<TCustomGuiPixelSimplePrimitive*>(&destination)) {
    simple->FColor = FColor;
    simple->FAlpha = FAlpha;
  }
}
