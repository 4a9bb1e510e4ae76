# SPDX-License-Identifier: GPL-3.0-or-later
# qor_version_resource(TARGET DESCRIPTION text): on Windows, gives TARGET a
# VERSIONINFO resource (made with windres) that Explorer's Details tab and
# hosts' plug-in managers read: the project's version, vendor and product,
# TARGET's description and file name. Elsewhere it does nothing.
function(qor_version_resource target)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  # VFT_APP or VFT_DLL
  if(type STREQUAL "EXECUTABLE")
    set(QOR_RESOURCE_FILE_TYPE 1)
  else()
    set(QOR_RESOURCE_FILE_TYPE 2)
  endif()
  set(QOR_RESOURCE_DESCRIPTION "${ARG_DESCRIPTION}")
  set(QOR_RESOURCE_TARGET ${target})
  set(template ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc.in)
  set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  # configure_file fills in the names; file(GENERATE) the target's file name.
  configure_file(${QOR_SOURCE_ROOT}/cmake/VersionResource.rc.in ${template} @ONLY)
  file(GENERATE OUTPUT ${resource} INPUT ${template})
  # Compiled apart: the directories' compile options are the compiler's, not windres's.
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.res.o)
  add_custom_command(OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${resource} -o ${object}
    DEPENDS ${resource}
    VERBATIM)
  target_sources(${target} PRIVATE ${object})
endfunction()
