# Fails unless a Windows binary imports only Windows' own DLLs and, where
# EXPORTS names a list file, exports exactly its names, or where NAMES gives
# them (separated by commas), exactly those.
# Run as: cmake -DOBJDUMP=... -DDLL=... [-DEXPORTS=plugin_exports.cmake | -DNAMES=a,b] -P check_dll.cmake

# What every Windows system has: the kernel, windows and drawing, the C library.
set(allowed kernel32.dll user32.dll gdi32.dll msvcrt.dll advapi32.dll)

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${DLL}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" import_lines "${listing}")
set(imports)
foreach(line IN LISTS import_lines)
  string(REGEX REPLACE "DLL Name: " "" name "${line}")
  string(TOLOWER "${name}" name)
  list(APPEND imports ${name})
endforeach()
set(foreign ${imports})
list(REMOVE_ITEM foreign ${allowed})
if(foreign)
  message(FATAL_ERROR "${DLL} imports DLLs that Windows does not bring: ${foreign}")
endif()
message(STATUS "imports: ${imports}")

if(EXPORTS OR NAMES)
  # The name table's lines: a tab, the index in brackets, the name.
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(exported)
  foreach(line IN LISTS lines)
    if(line MATCHES "^\t\\[ *[0-9]+\\] ([A-Za-z_][A-Za-z0-9_]*)$")
      list(APPEND exported ${CMAKE_MATCH_1})
    endif()
  endforeach()
endif()
if(EXPORTS)
  include(${EXPORTS})
  tarnwell_expect_exports(${exported})
elseif(NAMES)
  string(REPLACE "," ";" expected "${NAMES}")
  list(SORT expected)
  list(SORT exported)
  if(NOT exported STREQUAL expected)
    message(FATAL_ERROR "${DLL} exports ${exported}, not ${expected}")
  endif()
  message(STATUS "exports as expected: ${exported}")
endif()
