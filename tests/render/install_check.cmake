# cmake --install puts Tarnwell.so into ~/.vst for a prefix in the home folder,
# into <prefix>/lib/vst otherwise, and tarnwell-render into <prefix>/bin, where
# it finds the installed plug-in on its own; it prints plain paths, and the
# uninstall script removes what it wrote. The build's own install manifest (of
# the user's real install) is put back as it was.
# Run as: cmake -DBUILD=<build dir> -DWORK=<scratch dir> -DUNINSTALL=<uninstall.cmake> -P install_check.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home")
set(ENV{HOME} "${WORK}/home")
set(manifest "${BUILD}/install_manifest.txt")
if(EXISTS "${manifest}")
  file(COPY_FILE "${manifest}" "${WORK}/saved_manifest.txt")
endif()

function(restore_manifest)
  file(REMOVE "${manifest}")
  if(EXISTS "${WORK}/saved_manifest.txt")
    file(COPY_FILE "${WORK}/saved_manifest.txt" "${manifest}")
  endif()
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

# A user install, then its uninstall.
install_to("${WORK}/home/.local")
expect_file("${WORK}/home/.vst/Tarnwell.so")
expect_file("${WORK}/home/.local/bin/tarnwell-render")
expect_lists("${WORK}/home/.local/bin/tarnwell-render")
execute_process(COMMAND "${CMAKE_COMMAND}" -DMANIFEST=${manifest} -P "${UNINSTALL}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR EXISTS "${WORK}/home/.vst/Tarnwell.so" OR EXISTS "${WORK}/home/.local/bin/tarnwell-render")
  fail("uninstall left files behind: ${rc} ${out} ${err}")
endif()

# A system install.
install_to("${WORK}/usr/")
expect_file("${WORK}/usr/lib/vst/Tarnwell.so")
expect_file("${WORK}/usr/bin/tarnwell-render")
if(EXISTS "${WORK}/home/.vst/Tarnwell.so")
  fail("a system install wrote into the home folder")
endif()
expect_lists("${WORK}/usr/bin/tarnwell-render")
restore_manifest()
file(REMOVE_RECURSE "${WORK}")
