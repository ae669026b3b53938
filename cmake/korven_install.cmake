# Installing korven: the program, the shared library with its SONAME, the C
# header, the CMake package (find_package(korven) gives korven::korven), the
# pkg-config file, the Python package and the manual page, each in its usual
# place; cpack builds a Debian package of the same tree.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KORVEN_PYTHON_INSTALL_DIR "lib/python3/dist-packages" CACHE STRING
  "Folder, under the prefix, that Debian's python3 searches for packages")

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
file(RELATIVE_PATH KORVEN_PYTHON_LIBRARY_RELATIVE
  "/p/${KORVEN_PYTHON_INSTALL_DIR}/korven" "/p/${CMAKE_INSTALL_LIBDIR}/${korven_soname}")
# The Python package reads and writes named inputs through the program.
file(RELATIVE_PATH KORVEN_PYTHON_PROGRAM_RELATIVE
  "/p/${KORVEN_PYTHON_INSTALL_DIR}/korven" "/p/${CMAKE_INSTALL_BINDIR}/korven")
file(RELATIVE_PATH korven_pc_to_prefix "/p/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/p")
string(REGEX REPLACE "/$" "" korven_pc_to_prefix "${korven_pc_to_prefix}")

install(TARGETS korven EXPORT korvenTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS korven_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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

install(FILES man/korven.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Python package: its sources as they are, with the settings file that
# names this build's handshake pair, the installed library and the program.
install(DIRECTORY python/korven DESTINATION ${KORVEN_PYTHON_INSTALL_DIR}
  FILES_MATCHING PATTERN "*.py"
  PATTERN "_settings.py" EXCLUDE
  PATTERN "__pycache__" EXCLUDE)
configure_file(python/korven/_settings.py.in
  ${PROJECT_BINARY_DIR}/python-install/_settings.py @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/python-install/_settings.py
  DESTINATION ${KORVEN_PYTHON_INSTALL_DIR}/korven)

# The same package in the build tree (build/<dir>/python), using this
# build's library and program: PYTHONPATH=build/<dir>/python python3 -c 'import korven'.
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
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "korven developers")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3, python3-pandas")
include(CPack)
