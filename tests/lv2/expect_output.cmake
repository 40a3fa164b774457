# Runs a host command and checks that everything it printed contains each of
# the expected lines. Arguments: -DCOMMAND=<list> -DEXPECT=<list of regular
# expressions> [-DLV2_PATH=...]
if(DEFINED LV2_PATH)
  set(ENV{LV2_PATH} "${LV2_PATH}")
endif()
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${COMMAND} failed (${status}):\n${output}")
endif()
foreach(expected IN LISTS EXPECT)
  if(NOT output MATCHES "${expected}")
    message(FATAL_ERROR "missing \"${expected}\" in what ${COMMAND} printed:\n${output}")
  endif()
endforeach()
message(STATUS "${output}")
