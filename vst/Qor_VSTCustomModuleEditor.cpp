// SPDX-License-Identifier: GPL-3.0-or-later
// Editor hosting: the module's form lives as a child of the host's window,
// is sized, idled, given keys and freed on the host's requests.
#include <algorithm>
#include <array>
#include <cmath>

#include "vst/Qor_VSTCustomModule.h"

namespace {

constexpr int16_t kDefaultEditorWidth = 64;
constexpr int16_t kDefaultEditorHeight = 32;
constexpr intptr_t kKeyNotTaken = -1;
constexpr uint8_t kByteMask = 0xFF;

// VST 2.4 modifier bits.
constexpr uint8_t kModifierShift = 1;
constexpr uint8_t kModifierAlternate = 2;
constexpr uint8_t kModifierCommand = 4;
constexpr uint8_t kModifierControl = 8;
// A character typed with Shift arrives in lower case.
constexpr int32_t kShiftedCharacterOffset = 32;

// VST virtual keys 1 to 57 as platform virtual-key codes; 0 for anything else.
constexpr std::array<uint16_t, 58> kVirtualKeyCodes = {
    0,                                                    // no key
    8,   9,   12,  13,  19,  27,  32,  34,  35,  36,      // back .. home
    37,  38,  39,  40,  38,  40,  41,  42,  13,  44,      // left .. snapshot
    45,  46,  47,                                         // insert, delete, help
    48,  49,  50,  51,  52,  53,  54,  55,  56,  57,      // numpad 0 .. 9
    106, 107, 108, 109, 110, 111,                         // multiply .. divide
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,  // F1 .. F12
    144, 145, 16,  17,  18,  93,                          // num lock .. equals
};

uint16_t TranslateKey(const TVstKeyCode& Key) {
  if (Key.Character != 0) {
    const int32_t character =
        (Key.Modifier & kModifierShift) ? Key.Character - kShiftedCharacterOffset : Key.Character;
    return static_cast<uint16_t>(character);
  }
  return Key.Virt < kVirtualKeyCodes.size() ? kVirtualKeyCodes[Key.Virt] : 0;
}

TShiftState ShiftStateOf(uint8_t Modifier) {
  TShiftState shift = 0;
  if (Modifier & kModifierShift) shift |= ssShift;
  if (Modifier & kModifierAlternate) shift |= ssAlt;
  if (Modifier & (kModifierCommand | kModifierControl)) shift |= ssCtrl;
  return shift;
}

// The host passes the modifier bits as a float; its low byte, rounded, counts.
// Reducing it to one byte's range first keeps any float convertible.
uint8_t ModifierBits(float Opt) {
  constexpr float kByteValues = 256.0f;
  if (!std::isfinite(Opt)) return 0;
  return static_cast<uint8_t>(static_cast<int32_t>(std::nearbyint(std::fmod(Opt, kByteValues))) & kByteMask);
}

}  // namespace

void TCustomVSTModule::BeforeDestruction() {
  // The forms go while the module is whole; they never call it from their destruction.
  FEditorForm.reset();
  FFormerEditorForms.clear();
  TBasicVSTModule::BeforeDestruction();
}

intptr_t TCustomVSTModule::HostCallEditGetRect(int32_t, intptr_t, void* Ptr, float) {
  if (!Ptr) return 0;
  *static_cast<ERect**>(Ptr) = &FEditorRect;
  FEditorRect.Top = 0;
  FEditorRect.Left = 0;
  if (OnEditGetSize) {
    OnEditGetSize(this, FEditorRect.Right, FEditorRect.Bottom);
  } else {
    FEditorRect.Bottom = kDefaultEditorHeight;
    FEditorRect.Right = kDefaultEditorWidth;
  }
  if (!FEditorForm) return 0;
  FEditorRect.Bottom = static_cast<int16_t>(std::max<int32_t>(FEditorRect.Bottom, FEditorForm->ClientHeight()));
  FEditorRect.Right = static_cast<int16_t>(std::max<int32_t>(FEditorRect.Right, FEditorForm->ClientWidth()));
  return 1;
}

intptr_t TCustomVSTModule::HostCallEditOpen(int32_t, intptr_t, void* Ptr, float) {
  if (!(GetFlags() & EffFlagBit(effFlagsHasEditor)) || !Ptr) return 0;
  FEditorThread.store(std::this_thread::get_id());
  const auto parentWindow = reinterpret_cast<std::uintptr_t>(Ptr);
  if (FEditorFormClass) {
    TFormPtr form = FEditorFormClass(this);
    if (FEditorForm) FFormerEditorForms.push_back(std::move(FEditorForm));
    FEditorForm = std::move(form);
  }
  if (OnEditOpen) OnEditOpen(this, FEditorForm, parentWindow);
  if (!FEditorForm) return 0;
  ShowEditorForm(*FEditorForm, parentWindow);
  // A form that found no window in the host's (a window id that names none)
  // shows nothing: the host hears so instead of waiting for an editor.
  if (FEditorForm->Handle() == 0) {
    FEditorForm.reset();
    return 0;
  }
  return 1;
}

void ShowEditorForm(TForm& form, std::uintptr_t ParentWindow) {
  try {
    form.SetParentWindow(ParentWindow);
    form.SetVisible(true);
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, form.Width(), form.Height());
    form.Invalidate();
  } catch (...) {
    return;
  }
  // Hosts idle at their own pace: the first picture need not wait for them.
  form.ProcessEvents();
}

intptr_t TCustomVSTModule::HostCallEditClose(int32_t, intptr_t, void*, float) {
  if (!(GetFlags() & EffFlagBit(effFlagsHasEditor))) return 0;
  bool destroyForm = true;
  if (OnEditClose) OnEditClose(this, destroyForm);
  if (destroyForm) FEditorForm.reset();
  return 0;
}

intptr_t TCustomVSTModule::HostCallEditIdle(int32_t, intptr_t, void*, float) {
  if (!(GetFlags() & EffFlagBit(effFlagsHasEditor)) || !FEditorForm) return 0;
  // Cleared first: a post arriving during the update is seen at the next idle.
  if (FEditorNeedUpdate.exchange(false)) {
    UpdateEditor();
    if (OnEditIdle) OnEditIdle(this);
  }
  // The form's window events and pending paints are handled here and nowhere else.
  FEditorForm->ProcessEvents();
  return 0;
}

intptr_t TCustomVSTModule::HostCallEditKeyDown(int32_t Index, intptr_t Value, void*, float Opt) {
  return ForwardKey(Index, Value, Opt, true);
}

intptr_t TCustomVSTModule::HostCallEditKeyUp(int32_t Index, intptr_t Value, void*, float Opt) {
  return ForwardKey(Index, Value, Opt, false);
}

intptr_t TCustomVSTModule::ForwardKey(int32_t Character, intptr_t VirtualKey, float Modifiers, bool Down) {
  if (!FKeysRequired) return kKeyNotTaken;
  try {
    TVstKeyCode key;
    key.Character = Character;
    key.Virt = static_cast<uint8_t>(VirtualKey & kByteMask);
    key.Modifier = ModifierBits(Modifiers);
    if (!FEditorForm) return 0;
    const uint16_t keyCode = TranslateKey(key);
    const TShiftState shift = ShiftStateOf(key.Modifier);
    // The form has no controls that could hold the focus: it takes the key itself.
    if (Down) {
      FEditorForm->KeyDown(keyCode, shift);
      if (key.Character != 0) FEditorForm->KeyCharacter(static_cast<char>(keyCode));
      if (OnEditorKeyDown) OnEditorKeyDown(this, key);
    } else {
      FEditorForm->KeyUp(keyCode, shift);
      if (OnEditorKeyUp) OnEditorKeyUp(this, key);
    }
    return OnCheckKey && OnCheckKey(this, keyCode) ? 1 : kKeyNotTaken;
  } catch (...) {
    return kKeyNotTaken;
  }
}
