// SPDX-License-Identifier: GPL-3.0-or-later
// A VST 2.4 plug-in library loaded into this process.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "host/Qor_HostAbi.h"

class TDynamicLibrary;

namespace QorHost {

// Why a file could not serve as a plug-in: the message says it for a person.
class PluginError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PluginLibrary {
 public:
  // Loads the library and finds VSTPluginMain (or main); raises PluginError.
  explicit PluginLibrary(const std::string& path);
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  const std::string& Path() const { return FPath; }
  EntryPoint Entry() const { return FEntry; }
  // The name the entry point was found under.
  const std::string& EntryName() const { return FEntryName; }
  // Looks up another exported symbol; null when absent.
  void* Symbol(const std::string& name) const;
  // True while the library at this path is mapped into the process (by anyone).
  static bool IsLoaded(const std::string& path);

 private:
  std::string FPath;
  std::unique_ptr<TDynamicLibrary> FLibrary;
  EntryPoint FEntry = nullptr;
  std::string FEntryName;
};

}  // namespace QorHost
