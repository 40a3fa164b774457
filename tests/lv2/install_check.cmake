# cmake --install puts Tarnwell.lv2 into ~/.lv2 for a prefix in the home
# folder, into <prefix>/lib/lv2 otherwise; lilv finds the installed bundle.
# Run as: cmake -DBUILD=<build dir> -DWORK=<scratch dir> -P install_check.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home")
set(ENV{HOME} "${WORK}/home")

function(install_and_find prefix bundle_parent)
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}"
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "install to ${prefix} failed: ${err}")
  endif()
  foreach(file manifest.ttl tarnwell.ttl presets.ttl tarnwell_dsp.so)
    if(NOT EXISTS "${bundle_parent}/Tarnwell.lv2/${file}")
      message(FATAL_ERROR "not installed: ${bundle_parent}/Tarnwell.lv2/${file}")
    endif()
  endforeach()
  set(ENV{LV2_PATH} "${bundle_parent}")
  execute_process(COMMAND lv2info urn:quillmoor:tarnwell RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "Binary: +file://${bundle_parent}/Tarnwell.lv2/tarnwell_dsp.so")
    message(FATAL_ERROR "lv2info does not find the bundle in ${bundle_parent}: ${out}")
  endif()
endfunction()

# A user install.
install_and_find("${WORK}/home/.local" "${WORK}/home/.lv2")
file(REMOVE_RECURSE "${WORK}/home/.lv2")

# A system install.
install_and_find("${WORK}/usr" "${WORK}/usr/lib/lv2")
if(EXISTS "${WORK}/home/.lv2")
  message(FATAL_ERROR "a system install wrote into the home folder")
endif()
file(REMOVE_RECURSE "${WORK}")
