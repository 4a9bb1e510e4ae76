// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Qor_Resources.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "common/Qor_Exception.h"

namespace {

// Looks up embedded resources by scanning the table from the front, comparing name and type
// without regard to case. Get relies on Find and turns its null result into an exception.
bool SameText(std::string_view left, std::string_view right) {
  return std::ranges::equal(left, right, [](unsigned char a, unsigned char b) {
    // toupper is undefined for negative values, which a plain char above 127 can be, hence the
    // unsigned char parameters.
    return std::toupper(a) == std::toupper(b);
  });
}

}  // namespace

const TResourceEntry* TResourceTable::Find(std::string_view name, std::string_view type) const {
  const auto found = std::ranges::find_if(
      FEntries, [&](const TResourceEntry& entry) { return SameText(entry.Name, name) && SameText(entry.Type, type); });
  return found == FEntries.end() ? nullptr : &*found;
}

std::span<const uint8_t> TResourceTable::Get(std::string_view name, std::string_view type) const {
  if (const TResourceEntry* entry = Find(name, type)) return {entry->Data, entry->Size};
  throw EResNotFound(FormatText("Resource %s not found", std::string(name).c_str()));
}
