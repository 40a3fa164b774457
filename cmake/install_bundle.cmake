# tarnwell_install_bundle(BUNDLE folder DESTINATION folder MODULES files... [FILES_ONLY])
# Installs a plug-in bundle as the build lays it out (Tarnwell.vst3, Tarnwell.lv2)
# into DESTINATION, keeping its inner folders: the MODULES as modules, every other
# file as a file; with FILES_ONLY only the other files (the modules installed
# apart). Run at install time, when the bundle's generated files exist (install
# scripts run with no policy set: list(FIND), not IN_LIST).
function(tarnwell_install_bundle)
  cmake_parse_arguments(B "FILES_ONLY" "BUNDLE;DESTINATION" "MODULES" ${ARGN})
  get_filename_component(above "${B_BUNDLE}" DIRECTORY)
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${B_BUNDLE}/*")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH place "${above}" "${file}")
    get_filename_component(place "${place}" DIRECTORY)
    list(FIND B_MODULES "${file}" module)
    if(module GREATER -1)
      if(NOT B_FILES_ONLY)
        file(INSTALL DESTINATION "${B_DESTINATION}/${place}" TYPE MODULE FILES "${file}")
      endif()
    else()
      file(INSTALL DESTINATION "${B_DESTINATION}/${place}" TYPE FILE FILES "${file}")
    endif()
  endforeach()
  # What was installed, for install_manifest.txt.
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} PARENT_SCOPE)
endfunction()

# The folders a bundle's install fills: DESTINATION/<bundle> and every folder in
# it, as the build lays it out.
function(tarnwell_bundle_folders out bundle destination)
  get_filename_component(name "${bundle}" NAME)
  set(folders "${destination}/${name}")
  file(GLOB_RECURSE inner LIST_DIRECTORIES true RELATIVE "${bundle}" "${bundle}/*")
  foreach(folder IN LISTS inner)
    if(IS_DIRECTORY "${bundle}/${folder}")
      list(APPEND folders "${destination}/${name}/${folder}")
    endif()
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()
