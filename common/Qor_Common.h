// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers shared by every subsystem.
#pragma once

#include <cstddef>
#include <string_view>

// The longest prefix of a UTF-8 text that fits in maxBytes bytes without
// splitting a multi-byte character.
constexpr std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t cut = maxBytes;
  constexpr unsigned char kContinuationMask = 0xC0, kContinuationBits = 0x80;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & kContinuationMask) == kContinuationBits) --cut;
  return text.substr(0, cut);
}
