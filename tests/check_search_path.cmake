# Fails when PROGRAM carries a library search path with an empty entry: the
# loader takes an empty entry as the current folder, so the program would
# load a library of that name from wherever it is started.
execute_process(COMMAND readelf -d ${PROGRAM} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${PROGRAM}")
endif()
string(REGEX MATCHALL "\\((RUNPATH|RPATH)\\)[^\n]*" entries "${out}")
foreach(e ${entries})
  string(REGEX REPLACE ".*\\[(.*)\\].*" "\\1" path "${e}")
  if(path STREQUAL "" OR path MATCHES "^:" OR path MATCHES ":$" OR path MATCHES "::")
    message(FATAL_ERROR "${PROGRAM} searches the current folder for libraries: [${path}]")
  endif()
endforeach()
