// SPDX-License-Identifier: GPL-3.0-or-later
// The UI descriptor: the C entries hosts call, each catching everything.
#include <cstring>

#include "lv2/Qor_Lv2Editor.h"

namespace {

// Exposes the editor class to hosts through C callbacks: instantiation builds the editor and hands
// out its window, and the returned handle leads later port events, idle calls and cleanup back to
// the same object. Idling is reached through the extension lookup, not through the descriptor
// itself.
TLv2Editor* EditorOf(LV2UI_Handle Handle) { return static_cast<TLv2Editor*>(Handle); }

LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function Write,
                         LV2UI_Controller Controller, LV2UI_Widget* Widget,
                         const LV2_Feature* const* Features) noexcept {
  try {
    // Widget is written only once construction succeeds; a missing parent window or a failed form
    // ends in a null handle.
    auto* Editor = new TLv2Editor(Lv2Entry(), Write, Controller, Features);
    *Widget = Editor->Widget();
    return Editor;
  } catch (...) {
    return nullptr;
  }
}

void Cleanup(LV2UI_Handle Handle) noexcept { delete EditorOf(Handle); }

void PortEvent(LV2UI_Handle Handle, uint32_t Port, uint32_t Size, uint32_t Format, const void* Buffer) noexcept {
  EditorOf(Handle)->PortEvent(Port, Size, Format, Buffer);
}

// The form stays open until the host closes it: idle never reports it gone.
int Idle(LV2UI_Handle Handle) noexcept {
  try {
    EditorOf(Handle)->Idle();
  } catch (...) {
  }
  return 0;
}

const LV2UI_Idle_Interface kIdleInterface{&Idle};

const void* ExtensionData(const char* Uri) noexcept {
  return Uri && std::strcmp(Uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

}  // namespace

const LV2UI_Descriptor* Lv2EditorDescriptor(uint32_t Index) {
  static const LV2UI_Descriptor Descriptor{Lv2Entry().EditorUri, &Instantiate, &Cleanup, &PortEvent, &ExtensionData};
  // An entry without a form offers no UI at all, even for index 0.
  return Index == 0 && Lv2Entry().EditorForm ? &Descriptor : nullptr;
}
