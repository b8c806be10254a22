find_package(GTest REQUIRED)
include(GoogleTest)

# qt_add_test(name SOURCES ... LIBS ... [LABELS ...] [SERIAL])
# One GoogleTest executable; each test case becomes a CTest test carrying the labels. SERIAL: each
# case runs alone, for tests whose processes must not wait for a busy machine.
function(qt_add_test name)
  cmake_parse_arguments(arg "SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  qt_strict_warnings(${name})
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
