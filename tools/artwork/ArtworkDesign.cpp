// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/artwork/ArtworkDesign.h"

#include <cstdint>

namespace Design {

// An integer hash (the finaliser of MurmurHash3): the same grain on every machine.
float Grain(int X, int Y, unsigned Seed) {
  constexpr std::uint32_t RowPrime = 0x9E3779B1u;
  constexpr std::uint32_t SeedPrime = 0x85EBCA77u;
  std::uint32_t hash = static_cast<std::uint32_t>(X) ^ (static_cast<std::uint32_t>(Y) * RowPrime) ^ (Seed * SeedPrime);
  hash ^= hash >> 16;
  hash *= 0x85EBCA6Bu;
  hash ^= hash >> 13;
  hash *= 0xC2B2AE35u;
  hash ^= hash >> 16;
  constexpr float HalfRange = 2147483648.0f;
  return static_cast<float>(hash) / HalfRange - 1;
}

}  // namespace Design
