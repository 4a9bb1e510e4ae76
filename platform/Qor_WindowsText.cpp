// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Qor_WindowsText.h"

#include <windows.h>

#include <climits>

namespace {

// The conversion functions count in int.
bool FitsInt(std::size_t Length) { return Length <= static_cast<std::size_t>(INT_MAX); }

}  // namespace

std::wstring WideText(std::string_view Utf8) {
  // The conversion call rejects a source length of zero, and the cast below would cut a length
  // beyond int; both cases give an empty string.
  if (Utf8.empty() || !FitsInt(Utf8.size())) return {};
  const int sourceLength = static_cast<int>(Utf8.size());
  // With an output size of 0 the call only measures. The count leaves out a terminator because the
  // source length is explicit: the two bytes of "é" give 1.
  const int length = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), sourceLength, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), sourceLength, wide.data(), length);
  return wide;
}

std::string Utf8Text(std::wstring_view Wide) {
  if (Wide.empty() || !FitsInt(Wide.size())) return {};
  const int sourceLength = static_cast<int>(Wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, Wide.data(), sourceLength, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Wide.data(), sourceLength, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::string WindowsErrorText(unsigned long ErrorCode) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ErrorCode,
      0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  // When no message is found, length is 0 and message stays null; the view is then empty and the
  // numeric text is used.
  std::wstring_view text(message, length);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.remove_suffix(1);
  std::string result = text.empty() ? "Windows error " + std::to_string(ErrorCode) : Utf8Text(text);
  // text points into this buffer, so result must be built first.
  LocalFree(message);
  return result;
}
