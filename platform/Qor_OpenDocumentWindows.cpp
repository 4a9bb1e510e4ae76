// SPDX-License-Identifier: GPL-3.0-or-later
// ShellExecuteW with the verb "open": the shell picks the opener and no
// command line is ever built from the address.
#include "platform/Qor_OpenDocument.h"

#include <windows.h>

#include <shellapi.h>

#include "platform/Qor_WindowsText.h"

namespace {

// ShellExecute reports success with any value above 32.
constexpr INT_PTR kLastShellExecuteError = 32;

}  // namespace

bool OpenDocument(const std::string& Address) noexcept {
  if (Address.empty() || Address.front() == '-') return false;
  try {
    const std::wstring address = WideText(Address);
    const auto answer = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return answer > kLastShellExecuteError;
  } catch (...) {
    return false;
  }
}
