# The field writers against the Fortran runtime: a gfortran program writes
# random values through F, E, 1PE, G and I descriptors with a fixed seed and
# a checker compares every field with the formatter's. Needs gfortran.
include(CheckLanguage)
check_language(Fortran)
if(CMAKE_Fortran_COMPILER)
  enable_language(Fortran)
  add_executable(format_diff_f90 ${CMAKE_CURRENT_LIST_DIR}/format_diff.f90)
  # The reference is the runtime as shipped: no sanitizer options.
  set_property(TARGET format_diff_f90 PROPERTY COMPILE_OPTIONS "")
  set_property(TARGET format_diff_f90 PROPERTY LINK_OPTIONS "")
  add_executable(format_diff_check ${CMAKE_CURRENT_LIST_DIR}/format_diff_check.cpp)
  target_link_libraries(format_diff_check PRIVATE korven_core)
  target_compile_options(format_diff_check PRIVATE ${KORVEN_WARNINGS})
  add_test(NAME format_diff
    COMMAND format_diff_check $<TARGET_FILE:format_diff_f90> 20261214 200000)
else()
  message(WARNING "gfortran not found: the formatter's differential test is not built")
endif()
