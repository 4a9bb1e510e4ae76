// SPDX-License-Identifier: GPL-3.0-or-later
// The list behind the framework's collections: it owns its items, each keeps
// its address while it lives, and they are reached by position.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

template <class TItem>
class TOwnedItems {
 public:
  TOwnedItems() = default;
  TOwnedItems(const TOwnedItems&) = delete;
  TOwnedItems& operator=(const TOwnedItems&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  bool ValidIndex(int32_t Index) const { return Index >= 0 && Index < Count(); }
  TItem& operator[](int32_t Index) { return *FItems.at(static_cast<std::size_t>(Index)); }
  const TItem& operator[](int32_t Index) const { return *FItems.at(static_cast<std::size_t>(Index)); }
  // The item's position, -1 when this list does not hold it.
  int32_t IndexOf(const TItem& Item) const {
    for (std::size_t Position = 0; Position < FItems.size(); ++Position)
      if (FItems[Position].get() == &Item) return static_cast<int32_t>(Position);
    return -1;
  }

 protected:
  // Puts Make(position) at Index, clamped to the list: any index inserts.
  template <class TMake>
  TItem& InsertAt(int32_t Index, TMake Make) {
    const int32_t Position = std::clamp(Index, 0, Count());
    return **FItems.insert(FItems.begin() + Position, Make(Position));
  }
  void EraseAt(int32_t Index) { FItems.erase(FItems.begin() + Index); }

  std::vector<std::unique_ptr<TItem>> FItems;
};
