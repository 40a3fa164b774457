# tarnwell_add_face(target OUTPUT name [SUFFIX .ext] [DIRECTORY folder]
#                   SOURCES files... LIBS libraries... FUNCTIONS names... [DATA names...])
# A face's module, the library a host loads, the same way for every format on
# both systems. It exports exactly the functions and data named: a version
# script on Linux, a module-definition file on Windows, where mingw would
# otherwise export every global symbol. On Linux it also binds its own symbols
# to itself, leaves nothing undefined, and stays mapped once loaded (nodelete):
# unloading the drawing and windowing libraries it brings (cairo, Xlib) would
# drop their process-wide caches and handlers while the host may still reach
# them. DIRECTORY defaults to the build's top folder.
include(${CMAKE_CURRENT_LIST_DIR}/windows_exports.cmake)

function(tarnwell_add_face target)
  cmake_parse_arguments(F "" "OUTPUT;SUFFIX;DIRECTORY" "SOURCES;LIBS;FUNCTIONS;DATA" ${ARGN})
  if(NOT F_DIRECTORY)
    set(F_DIRECTORY ${CMAKE_BINARY_DIR})
  endif()
  add_library(${target} MODULE ${F_SOURCES})
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${F_OUTPUT}
    LIBRARY_OUTPUT_DIRECTORY ${F_DIRECTORY} RUNTIME_OUTPUT_DIRECTORY ${F_DIRECTORY})
  if(F_SUFFIX)
    set_target_properties(${target} PROPERTIES SUFFIX ${F_SUFFIX})
  endif()
  if(WIN32)
    tarnwell_windows_def(${target} FUNCTIONS ${F_FUNCTIONS} DATA ${F_DATA})
  else()
    set(exported ${F_FUNCTIONS} ${F_DATA})
    list(JOIN exported "; " exported)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
    file(WRITE ${script} "{ global: ${exported}; local: *; };\n")
    set_target_properties(${target} PROPERTIES LINK_DEPENDS ${script})
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic -Wl,--no-undefined -Wl,-z,nodelete
      -Wl,--version-script=${script})
  endif()
endfunction()
