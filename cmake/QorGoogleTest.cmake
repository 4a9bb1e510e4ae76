# SPDX-License-Identifier: GPL-3.0-or-later
# GoogleTest for the build's target: Debian's libraries for a native build;
# for a cross build (Windows) Debian's GoogleTest sources, built with the
# cross toolchain. Either way the targets are GTest::gtest, GTest::gtest_main
# and GTest::gmock, and gtest_discover_tests is at hand.
if(CMAKE_CROSSCOMPILING)
  set(QOR_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${QOR_GOOGLETEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
