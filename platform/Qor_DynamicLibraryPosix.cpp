// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Qor_DynamicLibrary.h"

#include <dlfcn.h>

#include "common/Qor_Exception.h"

namespace {

// dlopen searches the library path for a bare name; a file in the current folder is meant.
std::string OpenablePath(const std::string& path) {
  return path.find('/') == std::string::npos ? "./" + path : path;
}

}  // namespace

TDynamicLibrary::TDynamicLibrary(const std::string& path)
    : FHandle(dlopen(OpenablePath(path).c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (!FHandle) {
    const char* reason = dlerror();
    throw Exception(reason ? reason : "unknown reason");
  }
}

TDynamicLibrary::~TDynamicLibrary() { dlclose(FHandle); }

void* TDynamicLibrary::Symbol(const std::string& name) const { return dlsym(FHandle, name.c_str()); }

bool TDynamicLibrary::IsLoaded(const std::string& path) {
  void* handle = dlopen(OpenablePath(path).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}
