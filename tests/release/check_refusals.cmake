# The release check fails a version that forgets its changelog section or its
# folder of saved states: each case a tree of the changelog, the README and
# the states' folders for a later version, with one part missing.
#   cmake -DVERSION=x.y.z -DSOURCE_DIR=<tree> -DWORK=<scratch folder> -P check_refusals.cmake
cmake_minimum_required(VERSION 3.25)
set(check "${CMAKE_CURRENT_LIST_DIR}/check_release.cmake")
set(next 99.0.0)
file(READ "${SOURCE_DIR}/CHANGELOG.md" changelog)
file(READ "${SOURCE_DIR}/README.md" readme)
string(REPLACE "${VERSION}" "${next}" readme "${readme}")

# name, whether the changelog has the version's section, whether its states'
# folders exist, and what the refusal says
set(cases
  "no-section OFF ON CHANGELOG.md's newest section"
  "no-saved-states ON OFF no saved states of ${next}")
foreach(case IN LISTS cases)
  string(REGEX MATCH "^([^ ]+) ([^ ]+) ([^ ]+) (.*)$" _ "${case}")
  set(name "${CMAKE_MATCH_1}")
  set(section "${CMAKE_MATCH_2}")
  set(states "${CMAKE_MATCH_3}")
  set(expected "${CMAKE_MATCH_4}")
  set(tree "${WORK}/${name}")
  file(REMOVE_RECURSE "${tree}")
  set(text "${changelog}")
  if(section)
    string(REPLACE "## ${VERSION} (" "## ${next} (2099-01-01)\n\n- Later.\n\n## ${VERSION} (" text "${text}")
  endif()
  file(WRITE "${tree}/CHANGELOG.md" "${text}")
  file(WRITE "${tree}/README.md" "${readme}")
  if(states)
    foreach(format clap vst3 lv2 ardour)
      file(MAKE_DIRECTORY "${tree}/tests/states/${next}/${format}")
    endforeach()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -DVERSION=${next} -DSOURCE_DIR=${tree} -P "${check}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE said)
  string(FIND "${said}" "${expected}" at)
  if(status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "${name}: the check gave ${status}, saying: ${said}")
  endif()
  message(STATUS "${name}: refused")
endforeach()
