# Fails unless the plug-in exports exactly the entry points, the frame's data and
# the module library's functions. Run as: cmake -DNM=... -DPLUGIN=... -P check_exports.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/plugin_exports.cmake)

execute_process(COMMAND ${NM} -D --defined-only ${PLUGIN}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${PLUGIN}")
endif()

string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(exported)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* ([^ ]+)$" "\\1" name "${line}")
  # Not ours: AddressSanitizer's markers for exported globals (sanitizer builds),
  # and the section bounds the linker defines when the plug-in links further
  # shared libraries (the panel's cairo and X11).
  if(NOT name MATCHES "^__odr_asan\\." AND NOT name MATCHES "^(__bss_start|_edata|_end)$")
    list(APPEND exported ${name})
  endif()
endforeach()

tarnwell_expect_exports(${exported})
