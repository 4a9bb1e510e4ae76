// SPDX-License-Identifier: GPL-3.0-or-later
#include "Qor_PluginLibrary.h"

#include <dlfcn.h>

#include <array>
#include <filesystem>

namespace QorHost {

PluginLibrary::PluginLibrary(const std::string& path) : FPath(path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) throw PluginError("No such file: " + path);
  // dlopen searches the library path for a bare name; a file in the current folder is meant.
  const std::string openPath = path.find('/') == std::string::npos ? "./" + path : path;
  FHandle = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!FHandle) {
    const char* reason = dlerror();
    throw PluginError("Not a loadable shared library: " + path + (reason ? std::string(" (") + reason + ")" : ""));
  }
  for (const char* name : std::array{"VSTPluginMain", "main"}) {
    if (void* symbol = dlsym(FHandle, name)) {
      FEntry = reinterpret_cast<EntryPoint>(symbol);
      FEntryName = name;
      return;
    }
  }
  dlclose(FHandle);
  throw PluginError("No VST entry point (VSTPluginMain or main) in " + path);
}

PluginLibrary::~PluginLibrary() { dlclose(FHandle); }

void* PluginLibrary::Symbol(const std::string& name) const { return dlsym(FHandle, name.c_str()); }

}  // namespace QorHost
