// SPDX-License-Identifier: GPL-3.0-or-later
#include "vst/Qor_VSTShellPlugins.h"

#include <algorithm>
#include <cstring>

#include "common/Qor_Common.h"

// Shell entries are found by a four-character ID packed into an integer, which FindByUniqueID
// recomputes for each entry it visits, so a changed ID counts from the next search.
TObject* TCustomVstShellPlugin::VSTModule() const { return &FCollection.VSTModule(); }

void TCustomVstShellPlugin::SetDisplayName(const std::string& Value) {
  FDisplayName = std::string(Utf8Prefix(Value, kStoredShellPluginNameLimit));
}

void TCustomVstShellPlugin::SetUniqueID(const std::string& Value) {
  std::memcpy(FUniqueID.data(), Value.data(), std::min(Value.size(), FUniqueID.size()));
}

int32_t TCustomVstShellPlugin::UniqueIDValue() const {
  uint32_t Value = 0;
  // Runs from the last character to the first, so "ABCD" gives 0x44434241. The unsigned cast stops
  // a character above 127 from sign-extending over the others.
  for (std::size_t Index = FUniqueID.size(); Index-- > 0;)
    Value = Value << 8 | static_cast<uint8_t>(FUniqueID[Index]);
  return static_cast<int32_t>(Value);
}

TCustomVstShellPlugin& TCustomVstShellPlugins::Add() {
  return InsertAt(Count(), [this](int32_t) { return std::make_unique<TCustomVstShellPlugin>(*this); });
}

TCustomVstShellPlugin* TCustomVstShellPlugins::FindByUniqueID(int32_t Value) {
  // An entry whose ID was never set matches 0.
  for (auto& Item : FItems)
    if (Item->UniqueIDValue() == Value) return Item.get();
  return nullptr;
}
