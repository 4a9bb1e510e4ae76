// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Qor_FilePath.h"

// Both functions copy units one for one between char and char8_t; std::filesystem::path does any
// re-encoding.
std::filesystem::path PathFromUtf8(std::string_view Text) {
  return std::filesystem::path(std::u8string(Text.begin(), Text.end()));
}

std::string Utf8FromPath(const std::filesystem::path& Path) {
  const std::u8string text = Path.u8string();
  return std::string(text.begin(), text.end());
}
