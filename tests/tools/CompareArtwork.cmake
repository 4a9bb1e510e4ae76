# SPDX-License-Identifier: GPL-3.0-or-later
# Paints the artwork into WORK and compares it byte for byte with the
# committed RESOURCES: the tool and the files must not drift apart.
# cmake -DTOOL=... -DFONTS=regular;bold -DRESOURCES=... -DWORK=... -P CompareArtwork.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${TOOL} ${WORK} ${FONTS} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The artwork tool failed: ${result}")
endif()
foreach(image Background.png Foreground.png)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${image} ${RESOURCES}/${image}
                  RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "resources/${image} differs from what the artwork tool paints; run the remake-artwork target")
  endif()
endforeach()
