# A Windows plug-in exports exactly the names it is given, data marked as data,
# through a module-definition file: without one mingw exports every global
# symbol, and the visibility attributes do nothing on Windows.

# tarnwell_windows_def(target [FUNCTIONS names...] [DATA names...])
function(tarnwell_windows_def target)
  cmake_parse_arguments(E "" "" "FUNCTIONS;DATA" ${ARGN})
  get_target_property(name ${target} OUTPUT_NAME)
  get_target_property(suffix ${target} SUFFIX)
  if(NOT suffix)
    set(suffix .dll)
  endif()
  set(lines "LIBRARY ${name}${suffix}\nEXPORTS\n")
  foreach(symbol IN LISTS E_FUNCTIONS)
    string(APPEND lines "  ${symbol}\n")
  endforeach()
  foreach(symbol IN LISTS E_DATA)
    string(APPEND lines "  ${symbol} DATA\n")
  endforeach()
  set(def ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
  file(CONFIGURE OUTPUT ${def} CONTENT "${lines}")
  target_sources(${target} PRIVATE ${def})
endfunction()

