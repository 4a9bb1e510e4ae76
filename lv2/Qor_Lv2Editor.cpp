// SPDX-License-Identifier: GPL-3.0-or-later
#include "lv2/Qor_Lv2Editor.h"

#include <cstring>

#include "lv2/Qor_Lv2Features.h"
#include "lv2/Qor_Lv2Module.h"

namespace {

// The port protocol of plain float values.
constexpr uint32_t kFloatProtocol = 0;

}  // namespace

TLv2Editor::TLv2Editor(const TLv2Entry& Entry, LV2UI_Write_Function Write, LV2UI_Controller Controller,
                       const LV2_Feature* const* Features)
    : FWrite(Write), FController(Controller) {
  // The feature's data pointer is itself the window's number, not the address of one, so 0 covers
  // both a missing feature and a null window.
  const auto Parent = reinterpret_cast<std::uintptr_t>(Lv2FeatureData(Features, LV2_UI__parent));
  if (Parent == 0) throw Exception("The host gave no parent window");
  {
    // The layout and the starting values are the module's, as the plug-in has them before any port moves.
    const TLv2Module Module(Entry, kLv2DeclaredSampleRate);
    FLayout = TLv2PortLayout::Of(*Module);
    for (uint32_t Index = 0; Index < FLayout.Parameters; ++Index)
      FValues.push_back(Module->Parameter(static_cast<int32_t>(Index)));
  }
  // The form receives this object as its controller, so the layout and values must be filled
  // before it is made. The temporary module is already closed by then.
  FForm = Entry.EditorForm(this);
  ShowEditorForm(*FForm, Parent);
  if (FForm->Handle() == 0) throw Exception("No window in the host's");
  // Resizing is optional: without the feature the window keeps the size the host gives it.
  if (const auto* Resize = static_cast<const LV2UI_Resize*>(Lv2FeatureData(Features, LV2_UI__resize)))
    Resize->ui_resize(Resize->handle, FForm->Width(), FForm->Height());
}

// The form goes first: it never calls its controller from its destruction.
TLv2Editor::~TLv2Editor() { FForm.reset(); }

LV2UI_Widget TLv2Editor::Widget() const { return reinterpret_cast<LV2UI_Widget>(FForm->Handle()); }

// Takes a value only in the plain float protocol and only for a parameter port. With 2 inputs and
// 2 outputs, latency is port 4 and parameters begin at 5, so port 7 sets FValues[2].
void TLv2Editor::PortEvent(uint32_t Port, uint32_t Size, uint32_t Format, const void* Buffer) {
  if (Format != kFloatProtocol || Size != sizeof(float) || !Buffer || !FLayout.IsParameter(Port)) return;
  float& Value = FValues[static_cast<std::size_t>(FLayout.ParameterOf(Port))];
  std::memcpy(&Value, Buffer, sizeof(Value));
  // Only marks the change; several events between two idles lead to a single refresh of the form.
  FChanged = true;
}

void TLv2Editor::Idle() {
  if (FChanged) {
    FChanged = false;
    // A form that does not implement IParameterEditor is simply not told.
    if (auto* Editor = dynamic_cast<IParameterEditor*>(FForm.get())) Editor->ParametersChanged();
  }
  FForm->ProcessEvents();
}

float TLv2Editor::Parameter(int32_t Index) {
  return Index >= 0 && static_cast<uint32_t>(Index) < FLayout.Parameters ? FValues[static_cast<std::size_t>(Index)]
                                                                          : 0.0f;
}

// Stores the form's own change before writing it to the host, so Parameter returns it at once.
// FChanged stays untouched, as the form made the change itself.
void TLv2Editor::SetParameterAutomated(int32_t Index, float Value) {
  if (Index < 0 || static_cast<uint32_t>(Index) >= FLayout.Parameters) return;
  FValues[static_cast<std::size_t>(Index)] = Value;
  FWrite(FController, FLayout.FirstParameter() + static_cast<uint32_t>(Index), sizeof(Value), kFloatProtocol, &Value);
}
