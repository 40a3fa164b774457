# tarnwell_add_face(target OUTPUT name [SUFFIX .ext] [DIRECTORY folder]
#                   SOURCES files... LIBS libraries... FUNCTIONS names... [DATA names...])
# A face's module, the library a host loads, the same way for every format on
# both systems. It exports exactly the functions and data named: a version
# script on Linux, a module-definition file on Windows, where mingw would
# otherwise export every global symbol. On Linux it also binds its own symbols
# to itself, leaves nothing undefined, and stays mapped once loaded (nodelete):
# unloading the drawing and windowing libraries it brings (cairo, Xlib) would
# drop their process-wide caches and handlers while the host may still reach
# them. DIRECTORY defaults to the build's top folder. The module is listed as its
# face's (the global property TARNWELL_FACE_MODULES_<face>, the face being the
# one whose folder the top level adds, TARNWELL_FACE).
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
  set_property(GLOBAL APPEND PROPERTY TARNWELL_FACE_MODULES_${TARNWELL_FACE} ${target})
  if(WIN32)
    tarnwell_windows_def(${target} FUNCTIONS ${F_FUNCTIONS} DATA ${F_DATA})
    # No link time in the DLL's header, so that two builds give the same file.
    target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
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

# How each face is installed, from its modules (TARNWELL_FACE_MODULES_<face>)
# and where the build lays them out: a module made in the build's top folder is
# one file in the plug-in folder of the face's kind; one made in a bundle (a
# folder such as Tarnwell.vst3 in a folder of its own below the top, which hosts
# can be pointed at) is installed with the whole bundle as the build lays it out,
# every other file of the bundle beside it. The kind is the face's name, or
# TARNWELL_FACE_INSTALL_FOLDER_<face> (cmake/faces.cmake). Sets, for the face:
#   <out>_FOLDER          the kind (vst, vst3, ...)
#   <out>_ALONE           the modules installed as one file each
#   <out>_BUNDLES         the bundles in the build (full paths)
#   <out>_PLACE_<module>  each bundled module's folder in the plug-in folder
#                         (Tarnwell.vst3/Contents/x86_64-linux)
function(tarnwell_face_install out face)
  set(folder ${face})
  if(TARNWELL_FACE_INSTALL_FOLDER_${face})
    set(folder ${TARNWELL_FACE_INSTALL_FOLDER_${face}})
  endif()
  set(alone "")
  set(bundles "")
  get_property(modules GLOBAL PROPERTY TARNWELL_FACE_MODULES_${face})
  foreach(module IN LISTS modules)
    get_target_property(directory ${module} LIBRARY_OUTPUT_DIRECTORY)
    file(RELATIVE_PATH place ${CMAKE_BINARY_DIR} ${directory})
    if(place STREQUAL "")
      list(APPEND alone ${module})
    else()
      string(REGEX MATCH "^[^/]+/[^/]+" bundle "${place}")
      list(APPEND bundles ${CMAKE_BINARY_DIR}/${bundle})
      string(REGEX MATCH "^[^/]+/(.*)" place "${place}")
      set(${out}_PLACE_${module} ${CMAKE_MATCH_1} PARENT_SCOPE)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES bundles)
  set(${out}_FOLDER ${folder} PARENT_SCOPE)
  set(${out}_ALONE ${alone} PARENT_SCOPE)
  set(${out}_BUNDLES ${bundles} PARENT_SCOPE)
endfunction()
