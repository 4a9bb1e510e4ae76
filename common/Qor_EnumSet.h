// SPDX-License-Identifier: GPL-3.0-or-later
// A set of enumeration members stored as a bit word: bit n for member n.
#pragma once

#include <initializer_list>
#include <type_traits>

// Keeps a set of enumeration members in one unsigned word, so that membership, subset and equality
// tests are plain bit operations.
template <class TEnum, class TWord>
class TEnumSet {
  static_assert(std::is_enum_v<TEnum> && std::is_unsigned_v<TWord>);

 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<TEnum> members) {
    for (TEnum member : members) Include(member);
  }

  constexpr void Include(TEnum member) { FBits = static_cast<TWord>(FBits | BitOf(member)); }
  constexpr bool Contains(TEnum member) const { return (FBits & BitOf(member)) != 0; }
  // True when no bit is set here that other lacks; the empty set is therefore a subset of every
  // set.
  constexpr bool IsSubsetOf(TEnumSet other) const { return (FBits & ~other.FBits) == 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TWord Bits() const { return FBits; }
  constexpr bool operator==(const TEnumSet&) const = default;

 private:
  // The member's value must be below the bit width of TWord: member 14 in a 16-bit word gives
  // 0x4000.
  static constexpr TWord BitOf(TEnum member) { return static_cast<TWord>(TWord{1} << static_cast<unsigned>(member)); }

  TWord FBits = 0;
};
