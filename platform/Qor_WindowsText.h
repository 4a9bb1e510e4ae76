// SPDX-License-Identifier: GPL-3.0-or-later
// Text across the Windows API: the system keeps UTF-8 everywhere, Windows
// takes and gives UTF-16. Private to the Windows units of platform/.
#pragma once

#include <string>
#include <string_view>

// Invalid UTF-8 becomes U+FFFD rather than an error: a path that cannot be
// represented then simply names no file.
std::wstring WideText(std::string_view Utf8);
std::string Utf8Text(std::wstring_view Wide);

// The system's message for a Windows error code (GetLastError), in UTF-8.
std::string WindowsErrorText(unsigned long ErrorCode);
