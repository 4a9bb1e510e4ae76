// SPDX-License-Identifier: GPL-3.0-or-later
// Files embedded into the library at build time, found by name and type
// (e.g. "Background" of type "PNG"). Names and types compare case-insensitively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/Qor_Exception.h"

// A named resource (an embedded file or a module declaration) does not exist.
class EResNotFound : public Exception {
 public:
  using Exception::Exception;
};

struct TResourceEntry {
  const char* Name;
  const char* Type;
  const uint8_t* Data;
  std::size_t Size;
};

class TResourceTable {
 public:
  constexpr explicit TResourceTable(std::span<const TResourceEntry> entries) : FEntries(entries) {}

  // Null when absent.
  const TResourceEntry* Find(std::string_view name, std::string_view type) const;
  // Raises EResNotFound "Resource %s not found" when absent.
  std::span<const uint8_t> Get(std::string_view name, std::string_view type) const;
  std::span<const TResourceEntry> Entries() const { return FEntries; }

 private:
  std::span<const TResourceEntry> FEntries;
};

// The resources of the library itself: generated from resources/ by qor_add_resource_table.
const TResourceTable& ModuleResources();
