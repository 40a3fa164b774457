# Each layer includes and links only what it may use (layers.cmake): no layer
# below the faces uses one, no face another, the toolkit and the panel no face,
# nothing the programs, the benchmarks or the tests.
#   cmake -DSOURCE_DIR=... -DLINKS=... -P check_layers.cmake
# LINKS is the file the build writes with each layer's libraries, direct and
# indirect, as folders (links_<layer>).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)
include(${LINKS})
set(failures "")
foreach(layer IN LISTS tarnwell_layers)
  set(forbidden ${tarnwell_forbidden_${layer}})
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#include \"[a-z0-9_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z0-9_]+)/.*" "\\1" folder "${line}")
      if(folder IN_LIST forbidden)
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
        string(APPEND failures "  ${shown}: ${line}\n")
      endif()
    endforeach()
  endforeach()
  foreach(folder IN LISTS links_${layer})
    if(folder IN_LIST forbidden)
      string(APPEND failures "  ${layer}/ links a library of ${folder}/\n")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "across layers:\n${failures}")
endif()
