// SPDX-License-Identifier: GPL-3.0-or-later
// The LV2 UI: the module's editor form inside the host's window, idled by
// the host as the VST editor-idle request idles it. It reaches the plug-in
// only through port events and the host's write function (hosts may keep it
// in another process), so to the form it is the parameters' controller.
#pragma once

#include <cstdint>
#include <vector>

#include <lv2/ui/ui.h>

#include "lv2/Qor_Lv2Entry.h"
#include "lv2/Qor_Lv2Ports.h"
#include "vst/Qor_EditorController.h"

class TLv2Editor : public TObject, public IEditorController {
 public:
  // Raises Exception without a parent window, or when no window could be made in it.
  TLv2Editor(const TLv2Entry& Entry, LV2UI_Write_Function Write, LV2UI_Controller Controller,
             const LV2_Feature* const* Features);
  ~TLv2Editor() override;

  // The form's window, for the host to embed.
  LV2UI_Widget Widget() const;
  void PortEvent(uint32_t Port, uint32_t Size, uint32_t Format, const void* Buffer);
  // Brings the form to the ports' values and handles its window's events.
  void Idle();

  float Parameter(int32_t Index) override;
  void SetParameterAutomated(int32_t Index, float Value) override;

 private:
  LV2UI_Write_Function FWrite;
  LV2UI_Controller FController;
  TLv2PortLayout FLayout;
  // The parameters as the ports last told or the form last wrote them.
  std::vector<float> FValues;
  bool FChanged = false;
  TFormPtr FForm;
};
