// SPDX-License-Identifier: GPL-3.0-or-later
// A shared library loaded at run time.
#pragma once

#include <string>

class TDynamicLibrary {
 public:
  // Loads the library with every symbol resolved now; raises Exception with the loader's reason.
  explicit TDynamicLibrary(const std::string& path);
  ~TDynamicLibrary();
  TDynamicLibrary(const TDynamicLibrary&) = delete;
  TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

  // The address of an exported symbol; null when absent.
  void* Symbol(const std::string& name) const;

  // True while the library at this path is mapped into the process.
  static bool IsLoaded(const std::string& path);

 private:
  void* FHandle;
};
