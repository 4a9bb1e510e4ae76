# SPDX-License-Identifier: GPL-3.0-or-later
# Processor detection and kernel bindings, on their own so that a build of
# the raster toolkit alone (the PNG fuzzer's) needs nothing else of dsp/.
add_library(qor_cpu STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Qor_ProcessorInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Qor_Bindings.cpp
)
target_link_libraries(qor_cpu PUBLIC qor_common)
