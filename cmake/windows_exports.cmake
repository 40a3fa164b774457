# A Windows plug-in exports exactly the names of plugin_exports.cmake, data
# marked as data, through a module-definition file: without one mingw exports
# every global symbol, and the visibility attributes do nothing on Windows.
include(${CMAKE_CURRENT_LIST_DIR}/plugin_exports.cmake)

function(tarnwell_windows_exports target)
  get_target_property(name ${target} OUTPUT_NAME)
  set(lines "LIBRARY ${name}.dll\nEXPORTS\n")
  foreach(symbol IN LISTS tarnwell_exported_functions)
    string(APPEND lines "  ${symbol}\n")
  endforeach()
  foreach(symbol IN LISTS tarnwell_exported_data)
    string(APPEND lines "  ${symbol} DATA\n")
  endforeach()
  set(def ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
  file(CONFIGURE OUTPUT ${def} CONTENT "${lines}")
  target_sources(${target} PRIVATE ${def})
endfunction()
