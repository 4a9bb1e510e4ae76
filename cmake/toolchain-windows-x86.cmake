# SPDX-License-Identifier: GPL-3.0-or-later
# Windows x86 (32-bit) with mingw-w64, run under Wine.
set(QOR_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR X86)
# Windows hosts may call in with a stack aligned to 4 bytes only. SSE2 is
# the baseline (every processor Windows still runs on has it), and float
# arithmetic uses it as on x64, never the x87 unit's wider registers.
set(QOR_MINGW_TARGET_FLAGS "-mstackrealign -msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-posix.cmake)
