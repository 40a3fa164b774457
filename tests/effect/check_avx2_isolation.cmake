# Fails unless the object built for AVX2 defines no global symbol but its two
# entry points: any other one (an inline function emitted there, say) could be
# picked by the linker for the rest of the plug-in too, and would then run AVX2
# instructions on processors without them.
# Run as: cmake -DNM=... -DOBJECTS=a.o|b.o|... -P check_avx2_isolation.cmake
string(REPLACE "|" ";" objects "${OBJECTS}")
list(FILTER objects INCLUDE REGEX "_avx2\\.cpp\\.o(bj)?$")
if(NOT objects)
  message(FATAL_ERROR "no AVX2 object among ${OBJECTS}")
endif()
foreach(object IN LISTS objects)
  execute_process(COMMAND ${NM} -C --defined-only --extern-only ${object}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${object}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-f]* *[A-Za-z] " "" name "${line}")
    # Harmless wherever the linker takes them from: the entry points, data
    # (AddressSanitizer's markers, the exception personality, mingw's pointers to
    # external data), and the 32-bit build's program-counter helpers, two plain
    # instructions alike in every object.
    if(name MATCHES "^(chainAvx2Supported|runChainAvx2)\\(" OR name MATCHES "^(__(odr_)?asan|DW\\.ref\\.|\\.refptr\\.|__x86\\.get_pc_thunk\\.)")
      continue()
    endif()
    message(FATAL_ERROR "${object} defines ${name}")
  endforeach()
endforeach()
message(STATUS "the AVX2 code is reached only through its entry points")
