// SPDX-License-Identifier: GPL-3.0-or-later
// A one-pixel-wide line between two sub-pixel end points, anti-aliased after
// Xiaolin Wu, or drawn plainly as a draft.
#pragma once

#include "gui/Qor_GuiVectorPixel.h"

class TGuiPixelThinLine final : public TCustomGuiPixelSimplePrimitive {
 public:
  TGuiPixelThinLine();

  TGuiLine& GeometricShape() const { return static_cast<TGuiLine&>(TCustomGuiPixelPrimitive::GeometricShape()); }

 protected:
  // Anti-aliased. A line whose end points coincide draws nothing.
  void DoDraw(TGuiCustomPixelMap& pixelMap) override;
  // Rounded end points, clipped to the map, stepped pixel by pixel.
  void DoDrawDraft(TGuiCustomPixelMap& pixelMap) override;
};

// One anti-aliased line from (xa, ya) to (xb, yb) in pixel coordinates.
void DrawAntiAliasedLine(TGuiCustomPixelMap& pixelMap, float xa, float ya, float xb, float yb, TColor color,
                         std::uint8_t alpha);
