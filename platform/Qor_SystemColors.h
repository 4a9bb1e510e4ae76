// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's system colours, as a fixed table: X11 has no equivalent of
// the Windows colour scheme, so its classic defaults stand in for it.
#pragma once

#include <array>
#include <cstdint>

// Indexed like the Windows system colours (scroll bar 0 ... menu bar 30),
// each 0x00BBGGRR.
inline constexpr std::array<std::uint32_t, 31> SystemColorTable = {
    0x00C8C8C8,  // scroll bar
    0x00000000,  // desktop background
    0x00D1B499,  // active caption
    0x00DBCDBF,  // inactive caption
    0x00F0F0F0,  // menu
    0x00FFFFFF,  // window
    0x00646464,  // window frame
    0x00000000,  // menu text
    0x00000000,  // window text
    0x00000000,  // caption text
    0x00B4B4B4,  // active border
    0x00FCF7F4,  // inactive border
    0x00ABABAB,  // application workspace
    0x00D77800,  // highlight
    0x00FFFFFF,  // highlight text
    0x00F0F0F0,  // button face
    0x00A0A0A0,  // button shadow
    0x006D6D6D,  // grey text
    0x00000000,  // button text
    0x00000000,  // inactive caption text
    0x00FFFFFF,  // button highlight
    0x00696969,  // 3-D dark shadow
    0x00E3E3E3,  // 3-D light
    0x00000000,  // info text
    0x00E1FFFF,  // info background
    0x00000000,  // (unused)
    0x00CC6600,  // hot light
    0x00EAD1B9,  // gradient active caption
    0x00F2E4D7,  // gradient inactive caption
    0x00FF9933,  // menu highlight
    0x00F0F0F0,  // menu bar
};

// The colour of system colour `index`; black for an unknown index.
constexpr std::uint32_t SystemColor(std::uint8_t index) noexcept {
  return index < SystemColorTable.size() ? SystemColorTable[index] : 0;
}
