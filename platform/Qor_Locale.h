// SPDX-License-Identifier: GPL-3.0-or-later
// The user's numeric conventions, read without touching the process locale.
#pragma once

#include <string_view>

// The decimal separator of the user's locale (on POSIX LC_NUMERIC from the
// environment, on Windows the user's regional settings), read once; "." when
// there is no usable locale. May be more than one byte in UTF-8.
std::string_view DecimalSeparator();
