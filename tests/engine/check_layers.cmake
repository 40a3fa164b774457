# Each layer includes only what it may use: the engine no face and no panel;
# a face the engine and its own format, never another face; the panel the
# engine's read-out and the toolkit, never a face.
#   cmake -DSOURCE_DIR=... -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
set(rules
  "engine:effect,frame,lv2,vst3,clap,editor,toolkit"
  "lv2:effect,frame,vst3,clap"
  "vst3:effect,frame,lv2,clap"
  "clap:effect,frame,lv2,vst3"
  "editor:effect,frame,lv2,vst3,clap")
set(failures "")
foreach(rule IN LISTS rules)
  string(REPLACE ":" ";" parts "${rule}")
  list(GET parts 0 layer)
  list(GET parts 1 forbidden)
  string(REPLACE "," ";" forbidden "${forbidden}")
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
endforeach()
if(failures)
  message(FATAL_ERROR "includes across layers:\n${failures}")
endif()
