# cmake --install puts Tarnwell.so into ~/.vst for a prefix in the home folder,
# into <prefix>/lib/vst otherwise, Tarnwell.clap into ~/.clap or
# <prefix>/lib/clap by the same rule, and tarnwell-render into <prefix>/bin, where
# it finds the installed plug-in on its own; it prints plain paths, and the
# uninstall script removes what it wrote. The build's own install manifest (of
# the user's real install) is put back as it was.
# Run as: cmake -DBUILD=<build dir> -DWORK=<scratch dir> -DUNINSTALL=<uninstall.cmake>
#   [-DVST3_BINARY=<machine>-linux/Tarnwell.so] -P install_check.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home")
set(ENV{HOME} "${WORK}/home")
set(manifest "${BUILD}/install_manifest.txt")
set(folders "${BUILD}/install_folders.txt")
foreach(kept manifest folders)
  if(EXISTS "${${kept}}")
    file(COPY_FILE "${${kept}}" "${WORK}/saved_${kept}.txt")
  endif()
endforeach()

function(restore_manifest)
  foreach(kept manifest folders)
    file(REMOVE "${${kept}}")
    if(EXISTS "${WORK}/saved_${kept}.txt")
      file(COPY_FILE "${WORK}/saved_${kept}.txt" "${${kept}}")
    endif()
  endforeach()
endfunction()

function(fail message)
  restore_manifest()
  message(FATAL_ERROR "${message}")
endfunction()

function(install_to prefix)
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("install to ${prefix} failed: ${err}")
  endif()
  if(out MATCHES "/\\.\\./|//|/\\./")
    fail("install printed a path that is not plain:\n${out}")
  endif()
endfunction()

function(expect_file path)
  if(NOT EXISTS "${path}")
    fail("not installed: ${path}")
  endif()
endfunction()

function(expect_lists renderer)
  execute_process(COMMAND "${renderer}" --list RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^Tarnwell: 10 programs, 18 parameters")
    fail("${renderer} --list: ${rc} ${out} ${err}")
  endif()
endfunction()

function(uninstall)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DMANIFEST=${manifest} -DFOLDERS=${folders} -P "${UNINSTALL}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("uninstall failed: ${rc} ${out} ${err}")
  endif()
endfunction()

# Every file and folder under a folder, as one sorted list.
function(tree out folder)
  file(GLOB_RECURSE all LIST_DIRECTORIES true RELATIVE "${folder}" "${folder}/*")
  list(SORT all)
  set(${out} "${all}" PARENT_SCOPE)
endfunction()

# A user install into an empty home, then its uninstall: nothing is left, not
# even the folders it made (~/.vst, ~/.lv2/Tarnwell.lv2, ~/.vst3/Tarnwell.vst3, ~/.clap,
# ~/.local/bin).
install_to("${WORK}/home/.local")
expect_file("${WORK}/home/.vst/Tarnwell.so")
expect_file("${WORK}/home/.clap/Tarnwell.clap")
expect_file("${WORK}/home/.local/bin/tarnwell-render")
expect_file("${WORK}/home/.lv2/Tarnwell.lv2/manifest.ttl")
expect_file("${WORK}/home/.lv2/Tarnwell.lv2/tarnwell_dsp.so")
if(VST3_BINARY)
  expect_file("${WORK}/home/.vst3/Tarnwell.vst3/Contents/${VST3_BINARY}")
  expect_file("${WORK}/home/.vst3/Tarnwell.vst3/Contents/Resources/moduleinfo.json")
endif()
expect_lists("${WORK}/home/.local/bin/tarnwell-render")
uninstall()
tree(left "${WORK}/home")
if(NOT left STREQUAL "")
  fail("uninstall left behind in an empty home: ${left}")
endif()

# A home that has its own things: these and their folders stay, the made ones go.
file(MAKE_DIRECTORY "${WORK}/home/.lv2/Other.lv2" "${WORK}/home/.local/bin")
file(WRITE "${WORK}/home/.lv2/Other.lv2/manifest.ttl" "")
tree(before "${WORK}/home")
install_to("${WORK}/home/.local")
install_to("${WORK}/home/.local")
uninstall()
tree(after "${WORK}/home")
if(NOT before STREQUAL after)
  fail("uninstall did not leave the home as it was:\n${before}\n${after}")
endif()

# A system install.
install_to("${WORK}/usr/")
expect_file("${WORK}/usr/lib/vst/Tarnwell.so")
expect_file("${WORK}/usr/bin/tarnwell-render")
if(VST3_BINARY)
  expect_file("${WORK}/usr/lib/vst3/Tarnwell.vst3/Contents/${VST3_BINARY}")
  expect_file("${WORK}/usr/lib/vst3/Tarnwell.vst3/Contents/Resources/moduleinfo.json")
endif()
if(EXISTS "${WORK}/home/.vst/Tarnwell.so")
  fail("a system install wrote into the home folder")
endif()
expect_lists("${WORK}/usr/bin/tarnwell-render")
expect_file("${WORK}/usr/lib/clap/Tarnwell.clap")
if(EXISTS "${WORK}/home/.clap")
  fail("a system install wrote Tarnwell.clap into the home folder")
endif()
uninstall()
if(EXISTS "${WORK}/usr/lib/clap")
  fail("uninstall left the CLAP folder it made: ${WORK}/usr/lib/clap")
endif()
restore_manifest()
file(REMOVE_RECURSE "${WORK}")
