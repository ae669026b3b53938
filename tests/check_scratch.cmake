# The tests' temporary folder: emptied before the suite (MODE prepare) and
# checked afterwards (MODE check): every test removes its own scratch files.
if(MODE STREQUAL "prepare")
  file(REMOVE_RECURSE "${DIR}")
  file(MAKE_DIRECTORY "${DIR}")
else()
  file(GLOB left RELATIVE "${DIR}" "${DIR}/*")
  if(left)
    message(FATAL_ERROR "the tests left scratch files in ${DIR}: ${left}")
  endif()
endif()
