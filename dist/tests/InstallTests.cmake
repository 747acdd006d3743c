# Tests of the installed tree and the Debian package (included by cmake/OtdrInstall.cmake). They
# install what the build made, so they run after a full build, as `make test` does.
set(OTDR_INSTALL_TEST_LIBS testsupport)
if(TARGET OTDR)
  list(APPEND OTDR_INSTALL_TEST_LIBS Qt6::Core)
  set(OTDR_HAS_PROGRAM 1)
else()
  set(OTDR_HAS_PROGRAM 0)
endif()
otdr_add_test(NAME install_tests SOURCES ${CMAKE_SOURCE_DIR}/dist/tests/InstallTest.cpp LIBS ${OTDR_INSTALL_TEST_LIBS})
target_compile_definitions(install_tests PRIVATE
  OTDR_BINARY_DIR="${CMAKE_BINARY_DIR}"
  OTDR_CMAKE="${CMAKE_COMMAND}"
  OTDR_CPACK="${CMAKE_CPACK_COMMAND}"
  OTDR_INSTALL_LIBDIR="${CMAKE_INSTALL_LIBDIR}"
  OTDR_APP_ID="${OTDR_APP_ID}"
  OTDR_SOR_MIME_TYPE="${OTDR_SOR_MIME_TYPE}"
  OTDR_HAS_PROGRAM=${OTDR_HAS_PROGRAM})
set_tests_properties(install_tests PROPERTIES TIMEOUT 600 LABELS install)
