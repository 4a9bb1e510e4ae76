# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DBUILD=dir -DVST_DIR=dir -DSCRATCH=dir [-DLV2_DIR=dir -DLV2_BUNDLE=name
#       -DLV2_FILES=file;...] -P CheckInstall.cmake
# Installs BUILD into SCRATCH as a packager's DESTDIR would, under the prefix
# /usr/local, and fails unless exactly the two plug-ins, the LV2 bundle (on
# a build that makes one) and vsttool land where the README says and the
# installed tool runs the installed plug-in.
set(prefix /usr/local)
file(REMOVE_RECURSE ${SCRATCH})
# The install writes its manifest into the build tree: the user's own install's list is kept.
set(manifest ${BUILD}/install_manifest.txt)
if(EXISTS ${manifest})
  file(RENAME ${manifest} ${manifest}.kept)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${SCRATCH} ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE failed)
file(REMOVE ${manifest})
if(EXISTS ${manifest}.kept)
  file(RENAME ${manifest}.kept ${manifest})
endif()
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()

# A relative plug-in folder lies under the prefix; an absolute one ($HOME/.vst) stands alone.
function(installed_folder folder result)
  if(IS_ABSOLUTE ${folder})
    set(${result} ${SCRATCH}${folder} PARENT_SCOPE)
  else()
    set(${result} ${SCRATCH}${prefix}/${folder} PARENT_SCOPE)
  endif()
endfunction()
installed_folder(${VST_DIR} vst_folder)
set(expected ${vst_folder}/SorvantaPhaseMono.so ${vst_folder}/SorvantaPhaseStereo.so ${SCRATCH}${prefix}/bin/vsttool)
if(LV2_DIR)
  installed_folder(${LV2_DIR} lv2_folder)
  foreach(file ${LV2_FILES})
    list(APPEND expected ${lv2_folder}/${LV2_BUNDLE}.lv2/${file})
  endforeach()
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES false ${SCRATCH}/*)
list(SORT expected)
list(SORT installed)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " installed "${installed}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(FATAL_ERROR "installed:\n  ${installed}\nexpected:\n  ${expected}")
endif()

execute_process(COMMAND ${SCRATCH}${prefix}/bin/vsttool info ${vst_folder}/SorvantaPhaseStereo.so
                RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed OR NOT output MATCHES "Rotaphon")
  message(FATAL_ERROR "the installed vsttool could not run the installed plug-in:\n${output}")
endif()
