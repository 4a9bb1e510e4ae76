// SPDX-License-Identifier: GPL-3.0-or-later
// The expected texts use the decimal point: plug-ins and tools started by these
// tests read the C locale, whatever the environment of the test run names.
#pragma once

#include <cstdlib>

#if defined(_WIN32)
// Windows reads the user's locale from the system, not the environment; the
// Wine rig starts every test with LC_ALL=C, which Wine takes as that locale.
inline const bool kCLocale = true;
#else
inline const bool kCLocale = setenv("LC_ALL", "C", 1) == 0;
#endif
