// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel primitives: a shape drawn into a pixel map with a colour and an opacity.
#pragma once

#include <cstdint>
#include <memory>

#include "common/Qor_Classes.h"
#include "gui/Qor_GuiTypes.h"
#include "gui/Qor_GuiVector.h"

class TGuiCustomPixelMap;

using TGuiPixelPrimitiveDraw = TDelegate<void(TGuiCustomPixelMap& pixelMap)>;

class TCustomGuiPixelPrimitive : public TObject {
 public:
  TCustomGuiPixelPrimitive(const TCustomGuiPixelPrimitive&) = delete;
  TCustomGuiPixelPrimitive& operator=(const TCustomGuiPixelPrimitive&) = delete;

  TGuiCustomGeometricShape& GeometricShape() const { return *FGeometricShape; }
  const TNotifyEvent& OnChanged() const { return FOnChanged; }
  void SetOnChanged(TNotifyEvent event) { FOnChanged = event; }
  // Callers draw through these: bound to this object's DoDraw and DoDrawDraft.
  const TGuiPixelPrimitiveDraw& Draw() const { return FDraw; }
  const TGuiPixelPrimitiveDraw& DrawDraft() const { return FDrawDraft; }

  // Assigns this primitive's shape to the destination's and copies OnChanged.
  virtual void AssignTo(TCustomGuiPixelPrimitive& destination) const;

 protected:
  explicit TCustomGuiPixelPrimitive(std::unique_ptr<TGuiCustomGeometricShape> shape);
  virtual void Changed();
  virtual void DoDraw(TGuiCustomPixelMap& pixelMap) = 0;
  virtual void DoDrawDraft(TGuiCustomPixelMap& pixelMap) = 0;

 private:
  std::unique_ptr<TGuiCustomGeometricShape> FGeometricShape;
  TNotifyEvent FOnChanged;
  TGuiPixelPrimitiveDraw FDrawDraft;
  TGuiPixelPrimitiveDraw FDraw;
};

class TCustomGuiPixelSimplePrimitive : public TCustomGuiPixelPrimitive {
 public:
  TColor Color() const { return FColor; }
  std::uint8_t Alpha() const { return FAlpha; }
  void SetColor(TColor color);
  void SetAlpha(std::uint8_t alpha);

  void AssignTo(TCustomGuiPixelPrimitive& destination) const override;

 protected:
  using TCustomGuiPixelPrimitive::TCustomGuiPixelPrimitive;
  virtual void AlphaChanged() { Changed(); }
  virtual void ColorChanged() { Changed(); }

 private:
  TColor FColor = 0;
  std::uint8_t FAlpha = 0;
};
