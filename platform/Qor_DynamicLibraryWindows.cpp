// SPDX-License-Identifier: GPL-3.0-or-later
// LoadLibraryW with the path converted from UTF-8. A relative path means a
// file from the current folder, as on POSIX, never one found on the DLL
// search path.
#include "platform/Qor_DynamicLibrary.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

#include "common/Qor_Exception.h"
#include "platform/Qor_WindowsText.h"

namespace {

std::wstring LoadablePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(WideText(path), error);
  return error ? WideText(path) : absolute.wstring();
}

}  // namespace

TDynamicLibrary::TDynamicLibrary(const std::string& path) {
  // A file that is no loadable image must give an error, not a message box.
  DWORD previousMode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
  FHandle = LoadLibraryW(LoadablePath(path).c_str());
  const DWORD error = GetLastError();
  SetThreadErrorMode(previousMode, nullptr);
  if (!FHandle) throw Exception(WindowsErrorText(error));
}

TDynamicLibrary::~TDynamicLibrary() { FreeLibrary(static_cast<HMODULE>(FHandle)); }

void* TDynamicLibrary::Symbol(const std::string& name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(FHandle), name.c_str()));
}

bool TDynamicLibrary::IsLoaded(const std::string& path) {
  HMODULE module = nullptr;
  return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, LoadablePath(path).c_str(), &module) != 0;
}
