// SPDX-License-Identifier: GPL-3.0-or-later
// The CRC-32 of PNG chunks: reflected polynomial 0xEDB88320, start value all
// ones, final inversion. The table is built at compile time.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace PngCrc {

inline constexpr std::uint32_t Polynomial = 0xEDB88320u;

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t index = 0; index < table.size(); ++index) {
    std::uint32_t value = index;
    for (int bit = 0; bit < 8; ++bit) value = value & 1 ? Polynomial ^ (value >> 1) : value >> 1;
    table[index] = value;
  }
  return table;
}

inline constexpr std::array<std::uint32_t, 256> Table = MakeTable();

// A running CRC: start with Begin(), feed with Update, finish with End.
constexpr std::uint32_t Begin() noexcept { return 0xFFFFFFFFu; }
constexpr std::uint32_t Update(std::uint32_t crc, std::span<const std::uint8_t> bytes) noexcept {
  for (std::uint8_t byte : bytes) crc = Table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc;
}
constexpr std::uint32_t End(std::uint32_t crc) noexcept { return crc ^ 0xFFFFFFFFu; }

constexpr std::uint32_t Of(std::span<const std::uint8_t> bytes) noexcept { return End(Update(Begin(), bytes)); }

}  // namespace PngCrc
