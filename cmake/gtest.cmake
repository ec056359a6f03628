# GoogleTest from Debian's sources, built with the cross toolchain.
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# Warnings in GoogleTest's own sources are not ours to fix.
foreach(target gtest gtest_main gmock gmock_main)
  target_compile_options(${target} PRIVATE -Wno-error)
endforeach()

include(GoogleTest)

# vrp_test(<name> SOURCES ... LIBS ... [LOCK <resource>...])
# Locks: cam-classes for tests that set the CAM ProgIDs and classes (HKEY_CLASSES_ROOT is shared
# by the prefix); desktop for tests that show real boxes or dialogs, since all test processes share
# one desktop and window activations in parallel processes wait on each other.
function(vrp_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LOCK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # A hung Wine process must fail its test, also when ctest runs without the preset's timeout.
  # A test program always writes a first line; the runner may start one again that ended silently
  # at Wine's start-up (scripts/wine-run).
  set(props PROPERTIES TIMEOUT 120 ENVIRONMENT VRP_RETRY_SILENT_START=1)
  if(ARG_LOCK)
    list(APPEND props RESOURCE_LOCK "${ARG_LOCK}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${VRP_BIN_DIR}
    ${props})
endfunction()
