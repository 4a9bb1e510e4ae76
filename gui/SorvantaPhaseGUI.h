// SPDX-License-Identifier: GPL-3.0-or-later
// The phase rotator's editor: a dial whose needle shows parameter 0
// ("Phase", degrees) and turns when the user drags vertically.
#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "platform/Qor_Form.h"
#include "gui/Qor_GuiFixedPoint.h"
#include "gui/Qor_GuiPixelMap.h"
#include "gui/Qor_GuiVectorPixelLine.h"
#include "vst/Qor_EditorController.h"

class TFmSorvantaPhase : public TForm, public IParameterEditor {
 public:
  // Owner is the controller whose parameter 0 the dial shows (the module, or
  // an LV2 UI); any other owner leaves the dial on its own.
  explicit TFmSorvantaPhase(TObject* Owner);
  ~TFmSorvantaPhase() override;

  // Degrees in [0, 360); writing wraps the value into that range, moves the
  // needle and writes the controller's parameter 0 with an automation notice.
  float PhasePosition() const { return FPhasePos.load(); }
  void SetPhasePosition(float Value);

  // Brings the needle to the controller's parameter 0 and writes the wrapped
  // angle back (360 as 0). Called on the editor's thread only: another
  // thread could meet a form the GUI thread is freeing.
  void UpdatePhaseDial();
  void ParametersChanged() override { UpdatePhaseDial(); }

 protected:
  virtual void PhasePositionChanged();

 private:
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormPaint(TObject* Sender);
  void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y);
  void FormMouseMove(TObject* Sender, TShiftState Shift, std::int32_t X, std::int32_t Y);
  void FormMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y);

  void LoadImage(TGuiCustomPixelMap& Map, const char* ResourceName);
  void ComposePicture();
  bool ClickedOnLink() const;

  IEditorController* FController;
  std::unique_ptr<TGuiCustomPixelMap> FBuffer;
  std::unique_ptr<TGuiCustomPixelMap> FBackground;
  std::unique_ptr<TGuiCustomPixelMap> FForeground;
  std::unique_ptr<TGuiPixelThinLine> FThinLine;
  TFixed24Dot8Point FCenterX;
  TFixed24Dot8Point FCenterY;
  // Both change on the thread that changes the parameter, and are read when painting.
  std::atomic<bool> FGuiChanged = false;
  std::atomic<float> FPhasePos = 0.0f;
  TPoint FMousePos;
  // Where a press on the lettering went down, until it is released or becomes a drag.
  std::optional<TPoint> FLinkPress;
};
