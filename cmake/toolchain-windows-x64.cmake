# SPDX-License-Identifier: GPL-3.0-or-later
# Windows x64 (64-bit) with mingw-w64, run under Wine.
set(QOR_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(QOR_MINGW_TARGET_FLAGS "")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-posix.cmake)
