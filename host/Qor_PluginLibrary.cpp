// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/Qor_PluginLibrary.h"

#include <array>
#include <filesystem>

#include "platform/Qor_DynamicLibrary.h"
#include "platform/Qor_FilePath.h"

namespace QorHost {

// Loads a plug-in file and resolves its entry point, turning each failed step into a PluginError
// that names the path. The path checks run before loading, so a folder or missing file gets its
// own message.
PluginLibrary::PluginLibrary(const std::string& path) : FPath(path) {
  std::error_code error;
  // The error_code overload makes a failed query answer false rather than throw a filesystem
  // exception.
  if (std::filesystem::is_directory(PathFromUtf8(path), error))
    throw PluginError("A folder, not a plug-in file: " + path + " (name the .so inside it)");
  if (!std::filesystem::is_regular_file(PathFromUtf8(path), error)) throw PluginError("No such file: " + path);
  try {
    FLibrary = std::make_unique<TDynamicLibrary>(path);
  } catch (const std::exception& reason) {
    throw PluginError("Not a loadable shared library: " + path + " (" + reason.what() + ")");
  }
  // Order matters: a library exporting both names is entered through VSTPluginMain.
  for (const char* name : std::array{"VSTPluginMain", "main"}) {
    if (void* symbol = FLibrary->Symbol(name)) {
      FEntry = reinterpret_cast<EntryPoint>(symbol);
      FEntryName = name;
      return;
    }
  }
  throw PluginError("No VST entry point (VSTPluginMain or main) in " + path);
}

PluginLibrary::~PluginLibrary() = default;

void* PluginLibrary::Symbol(const std::string& name) const { return FLibrary->Symbol(name); }

bool PluginLibrary::IsLoaded(const std::string& path) { return TDynamicLibrary::IsLoaded(path); }

}  // namespace QorHost
