// SPDX-License-Identifier: GPL-3.0-or-later
// Parameter texts: the value format the host shows and the parser for values
// the user types into the host. Both take the decimal separator explicitly so
// that neither depends on the process's C locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The general float format with `digits` significant digits: fixed notation
// without trailing zeros while the value needs no more than `digits` integer
// digits and is at least 0.0001 in magnitude, else scientific notation with a
// signed exponent of at least four digits ("1.5E+0020").
std::string FormatGeneralFloat(double value, int digits, std::string_view decimalSeparator);

// Reads a number typed by the user: surrounding blanks, the number (an
// optional sign, digits with the locale's separator, an optional exponent
// such as "1e2"), then optionally blanks, one prefix that scales it (k 1000,
// K 1024, G 1e9, m 0.001, µ 1e-6, c 0.01) and `units`, and nothing else. The
// degree and micro signs may also come as single Latin-1 bytes. Empty for
// any other text, so that a typed slip never passes for a value.
std::optional<double> ParseParameterText(std::string_view text, std::string_view units,
                                         std::string_view decimalSeparator);
