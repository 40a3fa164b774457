# Read by cpack as it starts (CPACK_PROJECT_CONFIG_FILE): the time every file of
# the releases carries, SOURCE_DATE_EPOCH. The environment's when set, else the
# time of the source's last commit, so that two builds of one commit agree.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  execute_process(COMMAND git -C "${CPACK_TARNWELL_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    # A source tree without its history: the top-level project file's time.
    file(TIMESTAMP "${CPACK_TARNWELL_SOURCE_DIR}/CMakeLists.txt" epoch "%s" UTC)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
