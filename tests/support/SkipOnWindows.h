// SPDX-License-Identifier: GPL-3.0-or-later
// For tests of what only Linux has: on Windows they are skipped, with the reason.
#pragma once

#include <gtest/gtest.h>

#if defined(_WIN32)
#define QOR_SKIP_ON_WINDOWS(Reason) GTEST_SKIP() << "not on Windows: " << (Reason)
#else
#define QOR_SKIP_ON_WINDOWS(Reason) static_cast<void>(Reason)
#endif
