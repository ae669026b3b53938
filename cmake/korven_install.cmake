# Installing korven: the program, the shared library with its SONAME, the C
# header, the CMake package (find_package(korven) gives korven::korven), the
# pkg-config file, the Python package, the manual page, the examples and the
# documentation, each in its usual place; cpack builds a Debian package of
# the same tree.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The Python package goes where python3 looks for it under the install
# prefix: Debian's python3 searches lib/python3/dist-packages under /usr (the
# .deb) and lib/python3.X/dist-packages under /usr/local (and so under any
# other prefix; another python3 its own purelib folder). The prefix is known
# only when installing (cmake --install --prefix, cpack), so the folder for
# a prefix other than /usr is asked for now and one of the two taken then.
find_program(KORVEN_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(KORVEN_PYTHON3 python3)
set(KORVEN_PYTHON_DIR "" CACHE STRING
  "Folder, under the prefix, for the Python package (empty: where python3 searches that prefix)")
set(korven_python_system_dir "lib/python3/dist-packages")
set(korven_python_other_dir "lib/python3/dist-packages")
if(KORVEN_PYTHON_DIR)
  set(korven_python_system_dir "${KORVEN_PYTHON_DIR}")
  set(korven_python_other_dir "${KORVEN_PYTHON_DIR}")
elseif(KORVEN_PYTHON3)
  execute_process(COMMAND ${KORVEN_PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/korven_python_dir.py
    OUTPUT_VARIABLE korven_python_dir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE korven_rc)
  if(korven_rc EQUAL 0 AND korven_python_dir)
    set(korven_python_other_dir "${korven_python_dir}")
  endif()
endif()

# The maintainer named in the Debian package and its changelog.
set(KORVEN_MAINTAINER "korven developers <maintainers@korven.invalid>" CACHE STRING
  "Maintainer of the Debian package, as Name <address>")

set_target_properties(korven PROPERTIES
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR})
# A consumer gets the header and the handshake pair the library was built with.
target_include_directories(korven INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_definitions(korven INTERFACE
  KORVEN_HANDSHAKE_FIRST=${KORVEN_HANDSHAKE_FIRST}
  KORVEN_HANDSHAKE_SECOND=${KORVEN_HANDSHAKE_SECOND})

# Every installed piece finds the library relative to itself, so the tree
# works wherever it is unpacked (a scratch prefix, DESTDIR, the .deb).
set(korven_soname "libkorven.so.${PROJECT_VERSION_MAJOR}")
# The program links the engine statically and needs no search path: one
# reserved for an install path would leave empty entries, which the loader
# takes as the current folder.
file(RELATIVE_PATH korven_pc_to_prefix "/p/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/p")
string(REGEX REPLACE "/$" "" korven_pc_to_prefix "${korven_pc_to_prefix}")

install(TARGETS korven EXPORT korvenTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS korven_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The workbench server, which `korven serve` starts.
install(TARGETS korven_serve_program RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/korven)
install(FILES include/korven.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(korven_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/korven)
install(EXPORT korvenTargets NAMESPACE korven:: DESTINATION ${korven_cmake_dir})
configure_package_config_file(cmake/korvenConfig.cmake.in
  ${PROJECT_BINARY_DIR}/korvenConfig.cmake INSTALL_DESTINATION ${korven_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/korvenConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/korvenConfig.cmake
  ${PROJECT_BINARY_DIR}/korvenConfigVersion.cmake DESTINATION ${korven_cmake_dir})

configure_file(cmake/korven.pc.in ${PROJECT_BINARY_DIR}/korven.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/korven.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The manual page and the changelog go out compressed, as Debian has them:
# gzip -9n leaves out the name and the time, so the package is reproducible.
# The changelog's date is SOURCE_DATE_EPOCH, else that of the last commit.
find_program(KORVEN_GZIP gzip REQUIRED)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE korven_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(korven_commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${korven_commit_time})
  endif()
endif()
string(TIMESTAMP korven_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
if(DEFINED korven_commit_time)
  unset(ENV{SOURCE_DATE_EPOCH})
endif()
configure_file(cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
set(korven_gzipped
  "${PROJECT_SOURCE_DIR}/man/korven.1|${PROJECT_BINARY_DIR}/debian/korven.1.gz"
  "${PROJECT_BINARY_DIR}/debian/changelog|${PROJECT_BINARY_DIR}/debian/changelog.gz")
set(korven_gzipped_outputs "")
foreach(pair ${korven_gzipped})
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(OUTPUT ${to}
    COMMAND ${KORVEN_GZIP} -9nc ${from} > ${to}
    DEPENDS ${from} VERBATIM)
  list(APPEND korven_gzipped_outputs ${to})
endforeach()
add_custom_target(korven_gzipped ALL DEPENDS ${korven_gzipped_outputs})
install(FILES ${PROJECT_BINARY_DIR}/debian/korven.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The documentation and the examples, with the copyright and the changelog.
install(FILES README.md cmake/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB korven_docs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md
  ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES ${korven_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# The example inputs and scripts only: running an example leaves its output
# folder beside it.
file(GLOB korven_examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.dat
  ${PROJECT_SOURCE_DIR}/examples/*.py ${PROJECT_SOURCE_DIR}/examples/*.toml)
install(FILES ${korven_examples} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The Python package: its sources as they are, with the settings file that
# names this build's handshake pair and the installed library, written now
# for each of the two folders (install time may run twice at once: ctest
# installs and packages side by side).
foreach(which system other)
  set(dir ${korven_python_${which}_dir})
  file(RELATIVE_PATH KORVEN_PYTHON_LIBRARY_RELATIVE
    "/p/${dir}/korven" "/p/${CMAKE_INSTALL_LIBDIR}/${korven_soname}")
  file(RELATIVE_PATH KORVEN_PYTHON_PROGRAM_RELATIVE
    "/p/${dir}/korven" "/p/${CMAKE_INSTALL_BINDIR}/korven")
  configure_file(python/korven/_settings.py.in
    ${PROJECT_BINARY_DIR}/python-install/${which}/_settings.py @ONLY)
endforeach()
install(CODE "
  if(CMAKE_INSTALL_PREFIX MATCHES \"^/usr/*$\")
    set(korven_which system)
    set(korven_dir \"${korven_python_system_dir}\")
  else()
    set(korven_which other)
    set(korven_dir \"${korven_python_other_dir}\")
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${korven_dir}\" TYPE DIRECTORY
    FILES \"${PROJECT_SOURCE_DIR}/python/korven\"
    FILES_MATCHING PATTERN \"*.py\"
    PATTERN \"_settings.py\" EXCLUDE
    PATTERN \"__pycache__\" EXCLUDE)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${korven_dir}/korven\" TYPE FILE
    FILES \"${PROJECT_BINARY_DIR}/python-install/\${korven_which}/_settings.py\")
")

# The same package in the build tree (build/<dir>/python), using this
# build's library: PYTHONPATH=build/<dir>/python python3 -c 'import korven'.
file(GLOB korven_python_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/python/korven/*.py)
foreach(source ${korven_python_sources})
  get_filename_component(name ${source} NAME)
  if(NOT name STREQUAL "_settings.py")
    configure_file(${source} ${PROJECT_BINARY_DIR}/python/korven/${name} COPYONLY)
  endif()
endforeach()
set(KORVEN_PYTHON_LIBRARY_RELATIVE "../../${korven_soname}")
set(KORVEN_PYTHON_PROGRAM_RELATIVE "../../korven")
configure_file(python/korven/_settings.py.in ${PROJECT_BINARY_DIR}/python/korven/_settings.py @ONLY)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korven)
set(CPACK_PACKAGE_VENDOR "korven developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "analysis of flexible retaining walls: program, library, Python package")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
korven analyses flexible retaining walls: cantilever and anchored sheet-pile
walls, soldier-pile and drilled-shaft walls, with tie backs, struts, rakers
and wales. From the wall's sections, the soil's p-y curves and the earth
pressure, given or generated from the soil layers and the water tables, it
finds the deflection, slope, moment, shear and soil reaction along the wall
and the force in each support.

This package holds the korven program, the shared library libkorven with
its C header and its CMake and pkg-config files, the Python package korven,
the manual page, the examples and the documentation.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVEN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The dependencies (versions included) from the libraries the binaries load.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3, python3-pandas")
# libkorven.so.0: a shlibs file for the packages that link it, and the
# loader's cache brought up to date by a trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
