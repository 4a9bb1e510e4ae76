// SPDX-License-Identifier: GPL-3.0-or-later
// 24.8 fixed-point numbers: value = Fixed / 256. Sums and products wrap
// around in 32 bits instead of overflowing.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

struct TFixed24Dot8Point {
  std::int32_t Fixed = 0;

  constexpr std::uint8_t Frac() const noexcept { return static_cast<std::uint8_t>(Fixed); }
  constexpr std::uint8_t Low() const noexcept { return static_cast<std::uint8_t>(Fixed >> 8); }
  constexpr std::int16_t High() const noexcept { return static_cast<std::int16_t>(Fixed >> 16); }
  friend constexpr bool operator==(const TFixed24Dot8Point&, const TFixed24Dot8Point&) = default;
};

inline constexpr TFixed24Dot8Point FixedOne{256};
inline constexpr TFixed24Dot8Point FixedHalf{128};
inline constexpr int FixedShift = 8;

namespace FixedDetail {
constexpr std::int32_t Wrap(std::int64_t value) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}
// Nearest integer, exact halves to the even neighbour, held to 32 bits.
inline std::int32_t RoundToInt32(double value) noexcept {
  constexpr double Lowest = std::numeric_limits<std::int32_t>::min();
  constexpr double Highest = std::numeric_limits<std::int32_t>::max();
  if (!(value >= Lowest)) return std::numeric_limits<std::int32_t>::min();
  if (value > Highest) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::nearbyint(value));
}
}  // namespace FixedDetail

constexpr TFixed24Dot8Point FixedFromInteger(std::int32_t value) noexcept {
  return {FixedDetail::Wrap(std::int64_t{value} << FixedShift)};
}
inline TFixed24Dot8Point FixedFromSingle(float value) noexcept {
  return {FixedDetail::RoundToInt32(256.0 * static_cast<double>(value))};
}
inline std::int32_t FixedToIntegerRound(TFixed24Dot8Point value) noexcept {
  return FixedDetail::RoundToInt32(value.Fixed / 256.0);
}
// Floor: the shift keeps the sign.
constexpr std::int32_t FixedFloor(TFixed24Dot8Point value) noexcept { return value.Fixed >> FixedShift; }
// Nearest integer, exact halves downwards.
constexpr std::int32_t FixedRound(TFixed24Dot8Point value) noexcept {
  return static_cast<std::int32_t>((std::int64_t{value.Fixed} + 127) >> FixedShift);
}
constexpr TFixed24Dot8Point FixedAdd(TFixed24Dot8Point left, TFixed24Dot8Point right) noexcept {
  return {FixedDetail::Wrap(std::int64_t{left.Fixed} + right.Fixed)};
}
constexpr TFixed24Dot8Point FixedSub(TFixed24Dot8Point left, TFixed24Dot8Point right) noexcept {
  return {FixedDetail::Wrap(std::int64_t{left.Fixed} - right.Fixed)};
}
// The 64-bit product shifted back, low 32 bits kept.
constexpr TFixed24Dot8Point FixedMul(TFixed24Dot8Point left, TFixed24Dot8Point right) noexcept {
  return {FixedDetail::Wrap((std::int64_t{left.Fixed} * right.Fixed) >> FixedShift)};
}
// left x 256 / right, truncated toward zero; a zero divisor gives 0.
constexpr TFixed24Dot8Point FixedDiv(TFixed24Dot8Point left, TFixed24Dot8Point right) noexcept {
  if (right.Fixed == 0) return {0};
  return {FixedDetail::Wrap((std::int64_t{left.Fixed} << FixedShift) / right.Fixed)};
}
