// SPDX-License-Identifier: GPL-3.0-or-later
// What particular hosts need done differently, in one place. Hosts are known
// by the product name they answer the product-string request with.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace HostQuirks {

// These hosts find the module through the record's object pointer
// (AudioEffectPtr) rather than its User field. Matched, as they answer, by
// their answer being a part of the known name.
inline bool FindsModuleThroughObjectPointer(std::string_view product) {
  constexpr std::array<std::string_view, 2> kHosts = {"energyXT", "Sound Forge Pro 10.0"};
  return !product.empty() &&
         std::ranges::any_of(kHosts, [product](std::string_view host) { return host.find(product) != host.npos; });
}

// energyXT mishandles the I/O-changed request: it learns of a new delay from the record alone.
inline bool MishandlesIOChanged(std::string_view product) { return product == "energyXT"; }

// WaveLab chooses among a shell's plug-ins itself, without the shell-category handshake.
inline bool ChoosesShellPluginsItself(std::string_view product) { return product.find("WaveLab") != product.npos; }

}  // namespace HostQuirks
