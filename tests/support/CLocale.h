// SPDX-License-Identifier: GPL-3.0-or-later
// The expected texts use the decimal point: plug-ins and tools started by these
// tests read the C locale, whatever the environment of the test run names.
#pragma once

#include <cstdlib>

inline const bool kCLocale = setenv("LC_ALL", "C", 1) == 0;
