// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Qor_Locale.h"

#include <windows.h>

#include <array>
#include <string>

#include "platform/Qor_WindowsText.h"

namespace {

// The longest separator Windows allows, with its terminating zero.
constexpr int kSeparatorCapacity = 4;

std::string ReadDecimalSeparator() {
  std::array<wchar_t, kSeparatorCapacity> separator{};
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator.data(), kSeparatorCapacity);
  // The length counts the terminating zero.
  if (length <= 1) return ".";
  return Utf8Text(std::wstring_view(separator.data(), static_cast<std::size_t>(length - 1)));
}

}  // namespace

std::string_view DecimalSeparator() {
  static const std::string separator = ReadDecimalSeparator();
  return separator;
}
