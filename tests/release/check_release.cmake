# A release's parts agree on its version: the changelog's newest section is
# it, a folder of saved states exists for it, the README's install lines name
# its files, and both programs' --version, VST 3's moduleinfo.json and LV2's
# minor and micro version say it. (The package and archive names are made from
# the version in cmake/package.cmake; the CLAP descriptor's is clap_entry_test's.)
#   cmake -DVERSION=x.y.z -DSOURCE_DIR=<tree> [-DPROGRAMS=<a;b>]
#         [-DMODULEINFO=<moduleinfo.json>] [-DLV2_TTL=<plug-in .ttl>] -P check_release.cmake
cmake_minimum_required(VERSION 3.25)
set(faults "")
macro(fault text)
  list(APPEND faults "${text}")
endmacro()

file(STRINGS "${SOURCE_DIR}/CHANGELOG.md" sections REGEX "^## ")
list(GET sections 0 newest)
if(NOT newest MATCHES "^## ${VERSION} \\([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\\)$")
  fault("CHANGELOG.md's newest section is \"${newest}\", not \"## ${VERSION} (YYYY-MM-DD)\"")
endif()

foreach(format clap vst3 lv2 ardour)
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/tests/states/${VERSION}/${format}")
    fault("no saved states of ${VERSION} in tests/states/${VERSION}/${format}")
  endif()
endforeach()

file(READ "${SOURCE_DIR}/README.md" readme)
foreach(file "tarnwell_${VERSION}_amd64.deb" "tarnwell-${VERSION}-linux-x86_64.tar.xz"
        "tarnwell-${VERSION}-windows-x64.zip")
  string(FIND "${readme}" "${file}" at)
  if(at EQUAL -1)
    fault("README.md's install lines do not name ${file}")
  endif()
endforeach()

foreach(program IN LISTS PROGRAMS)
  get_filename_component(name "${program}" NAME)
  execute_process(COMMAND "${program}" --version OUTPUT_VARIABLE said OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT said STREQUAL "${name} ${VERSION}")
    fault("${name} --version says \"${said}\"")
  endif()
endforeach()

if(MODULEINFO)
  file(READ "${MODULEINFO}" info)
  string(JSON said GET "${info}" Version)
  if(NOT said STREQUAL VERSION)
    fault("VST 3's moduleinfo.json says version ${said}")
  endif()
endif()

if(LV2_TTL)
  string(REPLACE "." ";" parts "${VERSION}")
  list(GET parts 1 minor)
  list(GET parts 2 micro)
  file(READ "${LV2_TTL}" ttl)
  if(NOT ttl MATCHES "lv2:minorVersion ${minor} ;" OR NOT ttl MATCHES "lv2:microVersion ${micro} ;")
    fault("LV2's description does not say minor version ${minor} and micro version ${micro}")
  endif()
endif()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "release ${VERSION}:\n  ${text}")
endif()
message(STATUS "release ${VERSION}: changelog, saved states, README and versions agree")
