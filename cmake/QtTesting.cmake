find_package(GTest REQUIRED)
include(GoogleTest)

# GoogleTest's headers, precompiled once and used by every test program: they are most of what a
# small test file costs to compile.
add_executable(qt_test_precompiled EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tests/support/TestPrecompiled.cpp)
target_link_libraries(qt_test_precompiled PRIVATE GTest::gtest GTest::gmock)
target_precompile_headers(qt_test_precompiled PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
qt_strict_warnings(qt_test_precompiled)

# Every test program labelled `concurrency`: all that the ThreadSanitizer build needs to make.
add_custom_target(qt_concurrency_tests)

# qt_add_test(name SOURCES ... LIBS ... [LABELS ...] [SERIAL])
# One GoogleTest executable; each test case becomes a CTest test carrying the labels. SERIAL: each
# case runs alone, for tests whose processes must not wait for a busy machine.
function(qt_add_test name)
  cmake_parse_arguments(arg "SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  qt_strict_warnings(${name})
  target_precompile_headers(${name} REUSE_FROM qt_test_precompiled)
  # Built in batches: the test headers are parsed once per batch, which keeps CI builds short.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
  if("concurrency" IN_LIST arg_LABELS)
    add_dependencies(qt_concurrency_tests ${name})
  endif()
  # ThreadSanitizer runs the concurrency tests only: the rest is not built there.
  if(QT_SANITIZE STREQUAL "thread" AND NOT "concurrency" IN_LIST arg_LABELS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    return()
  endif()
  set(serial "")
  if(arg_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${serial} LABELS "${arg_LABELS}")
endfunction()
