# vellumo_add_test(<target> LABEL unit|gui|e2e|fuzz SOURCES ... [LIBS ...])
# Builds a GoogleTest executable, registers each of its tests with CTest and
# labels them. GUI tests get their own main (tests/gui/gui_main.cpp, through
# the vellumo_guitest library) and run under tests/with-desktop.sh: a private
# Xvfb with a window manager and a tray host, and a temporary HOME.
find_package(GTest REQUIRED)
include(GoogleTest)

set(VELLUMO_SAN_ENV
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
# GTK, fontconfig and GLib keep process-lifetime caches that LeakSanitizer
# cannot tell from leaks; GUI processes run with leak detection off.
set(VELLUMO_SAN_GUI_ENV
  "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

function(vellumo_add_test target)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    VELLUMO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VELLUMO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Test executables stay out of bin/, which holds only the programs.
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_LABEL STREQUAL "gui")
    target_link_libraries(${target} PRIVATE vellumo_guitest)
    set_target_properties(${target} PROPERTIES
      CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/with-desktop.sh)
    set(env ${VELLUMO_SAN_GUI_ENV})
  else()
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
    set(env ${VELLUMO_SAN_ENV})
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
endfunction()
