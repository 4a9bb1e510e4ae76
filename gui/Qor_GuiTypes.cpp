// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Qor_GuiTypes.h"

#include "platform/Qor_SystemColors.h"

// Makes an opaque pixel from a platform colour, resolving negative values through SystemColor
// first: 0x00FF8040 gives blue 255, green 128, red 64.
TPixel32 ColorToPixel32(TColor color) noexcept {
  const std::uint32_t value =
      color < 0 ? SystemColor(static_cast<std::uint8_t>(color & 0xFF)) : static_cast<std::uint32_t>(color);
  return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value), 255};
}
