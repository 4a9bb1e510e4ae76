# SPDX-License-Identifier: GPL-3.0-or-later
# Shared body of the Windows toolchain files: mingw-w64 with the posix thread
# model (the win32 model has no std::mutex in GCC 12), everything linked
# statically so that the binaries import only Windows system DLLs, and Wine
# to run what the build and ctest run.
#
# The including file sets QOR_MINGW_TRIPLET, CMAKE_SYSTEM_PROCESSOR and
# QOR_MINGW_TARGET_FLAGS (compiler options of that target).
# QOR_WINDOWS_PREFIXES lists install prefixes of libraries built for the
# target (FFTW, libsndfile; see scripts/windows-libraries.sh).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${QOR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QOR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QOR_MINGW_TRIPLET}-windres)

# try_compile projects re-read this file: hand them the prefixes too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QOR_WINDOWS_PREFIXES)
set(CMAKE_FIND_ROOT_PATH /usr/${QOR_MINGW_TRIPLET} ${QOR_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config must see the target's modules only, never the Linux ones.
set(QOR_PKG_CONFIG_DIRS ${CMAKE_FIND_ROOT_PATH})
list(TRANSFORM QOR_PKG_CONFIG_DIRS APPEND /lib/pkgconfig)
string(REPLACE ";" ":" QOR_PKG_CONFIG_DIRS "${QOR_PKG_CONFIG_DIRS}")
set(ENV{PKG_CONFIG_LIBDIR} "${QOR_PKG_CONFIG_DIRS}")

# GCC cannot realign the stack for spilled 32-byte vectors on Windows
# (GCC bug 54412): let the assembler turn aligned vector moves into
# unaligned ones, which cost the same on aligned data.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move ${QOR_MINGW_TARGET_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT}")
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
