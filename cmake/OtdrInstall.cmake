# Installation and the Debian package, in one place (the folders' own CMakeLists carry no install
# rules): the programs, the engine with its header, CMake package and pkg-config file, the shipped
# data under share/otdr, the desktop entry, icon, SOR file type and AppStream metadata, the manual
# pages and the user guide. `cmake --install build [--prefix DIR]` installs; `make package` builds
# the .deb with CPack. Included last by the root CMakeLists, when every target exists.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(OTDR_DATA_NAME otdr)
set(OTDR_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/${OTDR_DATA_NAME})
# Names the desktop knows the program and its trace files by.
set(OTDR_APP_ID org.varno.OTDR)
set(OTDR_SOR_MIME_TYPE application/x-otdr-sor)

# An installed program has no Config/ beside its executable and finds its data in this folder,
# relative to the executables' folder (bin/../share/otdr); the libraries are found the same way.
file(RELATIVE_PATH OTDR_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/${OTDR_DATA_NAME})
file(RELATIVE_PATH OTDR_LIB_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
target_compile_definitions(appcore PRIVATE OTDR_INSTALLED_DATA_FOLDER="${OTDR_DATA_FROM_BIN}")

# ---- Programs and the engine ------------------------------------------------------------------

set(OTDR_PROGRAMS otdrcli)
foreach(program OTDR otdrcli-draw)
  if(TARGET ${program})
    list(APPEND OTDR_PROGRAMS ${program})
  endif()
endforeach()
set_target_properties(${OTDR_PROGRAMS} PROPERTIES INSTALL_RPATH "$ORIGIN/${OTDR_LIB_FROM_BIN}")
# otdrcli starts otdrcli-draw from its own folder.
install(TARGETS ${OTDR_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS Dravik LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/Dravik/include/Dravik.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# find_package(Dravik) and pkg-config dravik, both relocatable (they find the prefix from their
# own place), so a tree installed anywhere can be linked against.
get_target_property(DRAVIK_VERSION Dravik VERSION)
get_target_property(DRAVIK_SOVERSION Dravik SOVERSION)
set(DRAVIK_LIBRARY_FILE ${CMAKE_SHARED_LIBRARY_PREFIX}Dravik${CMAKE_SHARED_LIBRARY_SUFFIX}.${DRAVIK_VERSION})
set(DRAVIK_SONAME ${CMAKE_SHARED_LIBRARY_PREFIX}Dravik${CMAKE_SHARED_LIBRARY_SUFFIX}.${DRAVIK_SOVERSION})
set(DRAVIK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Dravik)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/DravikConfig.cmake.in
  ${CMAKE_BINARY_DIR}/dist/DravikConfig.cmake
  INSTALL_DESTINATION ${DRAVIK_CMAKE_DIR}
  PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/dist/DravikConfigVersion.cmake
  VERSION ${DRAVIK_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/dist/DravikConfig.cmake ${CMAKE_BINARY_DIR}/dist/DravikConfigVersion.cmake
  DESTINATION ${DRAVIK_CMAKE_DIR})
file(RELATIVE_PATH DRAVIK_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" DRAVIK_PC_TO_PREFIX "${DRAVIK_PC_TO_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/dravik.pc.in ${CMAKE_BINARY_DIR}/dist/dravik.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/dravik.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# ---- Shipped data -----------------------------------------------------------------------------

install(DIRECTORY ${CMAKE_SOURCE_DIR}/Config/ DESTINATION ${OTDR_INSTALL_DATADIR}/Config)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Excel/ DESTINATION ${OTDR_INSTALL_DATADIR}/Excel
  PATTERN README.md EXCLUDE)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/default/curve/ DESTINATION ${OTDR_INSTALL_DATADIR}/default/curve)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/help/ DESTINATION ${OTDR_INSTALL_DATADIR}/help)
install(FILES ${CMAKE_SOURCE_DIR}/tools/otdrcli/otdrcli.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME otdrcli)

# ---- Desktop: menu entry, icon, SOR file type, AppStream metadata -----------------------------

if(TARGET OTDR)
  set(OTDR_DIST_OUT ${CMAKE_BINARY_DIR}/dist)
  configure_file(${CMAKE_SOURCE_DIR}/dist/OTDR.desktop.in ${OTDR_DIST_OUT}/${OTDR_APP_ID}.desktop @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/dist/OTDR.metainfo.xml.in ${OTDR_DIST_OUT}/${OTDR_APP_ID}.metainfo.xml @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/dist/sor-mime.xml.in ${OTDR_DIST_OUT}/${OTDR_APP_ID}.xml @ONLY)
  install(FILES ${OTDR_DIST_OUT}/${OTDR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${OTDR_DIST_OUT}/${OTDR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${OTDR_DIST_OUT}/${OTDR_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/otdr.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${OTDR_APP_ID}.svg)
  # Wayland desktops match the window to its desktop entry by this name.
  target_compile_definitions(appshell PRIVATE OTDR_APP_ID="${OTDR_APP_ID}")
endif()

# ---- Manual pages (compressed); otdrcli's is written from its own help texts -------------------

find_program(OTDR_PYTHON3 python3)
find_program(OTDR_GZIP gzip)
if(OTDR_PYTHON3 AND OTDR_GZIP)
  set(OTDR_MAN_OUT ${CMAKE_BINARY_DIR}/dist/man)
  add_custom_command(OUTPUT ${OTDR_MAN_OUT}/otdrcli.1
    COMMAND ${CMAKE_COMMAND} -E make_directory ${OTDR_MAN_OUT}
    COMMAND ${OTDR_PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/make-otdrcli-manpage.py $<TARGET_FILE:otdrcli>
            ${PROJECT_VERSION} ${OTDR_MAN_OUT}/otdrcli.1
    DEPENDS otdrcli ${CMAKE_SOURCE_DIR}/scripts/make-otdrcli-manpage.py
    COMMENT "Writing the manual page of otdrcli from its help texts")
  set(OTDR_MAN_SOURCES ${OTDR_MAN_OUT}/otdrcli.1)
  if(TARGET OTDR)
    list(APPEND OTDR_MAN_SOURCES ${CMAKE_SOURCE_DIR}/dist/man/OTDR.1 ${CMAKE_SOURCE_DIR}/dist/man/otdrcli-draw.1)
  endif()
  set(OTDR_MAN_PAGES "")
  foreach(page ${OTDR_MAN_SOURCES})
    get_filename_component(name ${page} NAME)
    add_custom_command(OUTPUT ${OTDR_MAN_OUT}/${name}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${OTDR_MAN_OUT}
      COMMAND sh -c "'${OTDR_GZIP}' -9nc '${page}' > '${OTDR_MAN_OUT}/${name}.gz'"
      DEPENDS ${page} VERBATIM)
    list(APPEND OTDR_MAN_PAGES ${OTDR_MAN_OUT}/${name}.gz)
  endforeach()
  add_custom_target(otdr_manpages ALL DEPENDS ${OTDR_MAN_PAGES})
  install(FILES ${OTDR_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# ---- The Debian package -----------------------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME otdr)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "OTDR developers")
set(CPACK_PACKAGE_CONTACT "OTDR developers <maintainers@otdr.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "OTDR trace viewer and analyser for optical fibre technicians")
set(CPACK_PACKAGE_DESCRIPTION
  "Opens the trace files of OTDR instruments (SOR, versions 1 and 2), shows up to eight traces,
finds splices, connectors, bends and the fibre end automatically, measures loss, reflectance,
attenuation and distance between markers, edits events, prints trace reports and builds
multi-trace reports on paper, PDF and xlsx, and reads and writes the instrument's settings over
TCP. Interface in English, Chinese and Portuguese.
.
Also contains otdrcli, the command-line companion for headless and batch work, and the
event-analysis engine libDravik with its header, CMake package and pkg-config file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# Dependencies from the shared libraries the programs link; the package's own libDravik gets a
# shlibs file and the ldconfig trigger.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# Help > Contents opens the guide in the desktop's browser; Chinese texts need a CJK font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-wqy-microhei | fonts-noto-cjk")
if(TARGET OTDR)
  # The icons are SVG, drawn by Qt's SVG plugins, which no program links.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
endif()
include(CPack)

# ---- Tests of the installed tree and of the package -------------------------------------------

if(NOT OTDR_SANITIZE)
  include(${CMAKE_SOURCE_DIR}/dist/tests/InstallTests.cmake)
endif()
