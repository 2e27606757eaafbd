# vellumo_add_test(<target> LABEL unit|gui|e2e|fuzz SOURCES ... [LIBS ...]
#                  [PROGRAMS ...] [TIMEOUT seconds])
# The one way a test is added: builds the executable, registers it with CTest
# and labels it with its kind, so `ctest -L unit` (gui, e2e, fuzz) runs one kind.
#   unit  GoogleTest, no display; main() from tests/support runs it in a private home.
#   gui   GoogleTest inside a running wxApp (tests/gui/gui_main.cpp, through the
#         vellumo_guitest library), on a private desktop (tests/with-desktop.sh).
#   e2e   GoogleTest that starts the real PROGRAMS as processes on a private desktop;
#         the programs are built first.
#   fuzz  a libFuzzer target (clang build only) run for a bounded time on its
#         corpus (tests/fuzz/corpus/<target>) and its dictionary (<target>.dict), if any.
# Test executables go to build/tests/, out of bin/, which holds only the programs.
# A failing test's output is shown: scripts/test.sh runs ctest --output-on-failure,
# and so does the `check` target (cmake --build BUILD --target check).
if(NOT VELLUMO_FUZZ_ONLY)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

set(VELLUMO_SAN_ENV
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
# GTK, fontconfig and GLib keep process-lifetime caches that LeakSanitizer
# cannot tell from leaks; GUI processes run with leak detection off.
set(VELLUMO_SAN_GUI_ENV
  "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
set(VELLUMO_FUZZ_ENV
  "ASAN_OPTIONS=detect_leaks=1"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
set(VELLUMO_FUZZ_SANITIZERS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

if(NOT TARGET check)
  add_custom_target(check
    COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${CMAKE_BINARY_DIR} --output-on-failure --no-tests=error
    USES_TERMINAL)
endif()

function(vellumo_add_test target)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS;PROGRAMS" ${ARGN})
  set(kinds unit gui e2e fuzz)
  if(NOT T_LABEL IN_LIST kinds)
    message(FATAL_ERROR "vellumo_add_test(${target}): LABEL must be one of ${kinds}, not '${T_LABEL}'")
  endif()
  if(T_PROGRAMS AND NOT T_LABEL STREQUAL "e2e")
    message(FATAL_ERROR "vellumo_add_test(${target}): only e2e tests start PROGRAMS")
  endif()
  if(NOT T_TIMEOUT)
    if(T_LABEL STREQUAL "unit" OR T_LABEL STREQUAL "gui")
      set(T_TIMEOUT 120)
    else()
      set(T_TIMEOUT 180)
    endif()
  endif()

  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS})
  target_compile_definitions(${target} PRIVATE
    VELLUMO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VELLUMO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_PROGRAMS)
    add_dependencies(${target} ${T_PROGRAMS})
  endif()

  if(T_LABEL STREQUAL "fuzz")
    _vellumo_register_fuzz_test(${target} ${T_TIMEOUT})
    return()
  endif()

  target_link_libraries(${target} PRIVATE vellumo_test_support GTest::gtest GTest::gmock)
  if(T_LABEL STREQUAL "unit")
    target_link_libraries(${target} PRIVATE vellumo_test_main)
    set(env ${VELLUMO_SAN_ENV})
  else()
    if(T_LABEL STREQUAL "gui")
      target_link_libraries(${target} PRIVATE vellumo_guitest)
    else()
      target_link_libraries(${target} PRIVATE vellumo_test_main)
    endif()
    set_target_properties(${target} PROPERTIES
      CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/with-desktop.sh)
    set(env ${VELLUMO_SAN_GUI_ENV})
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
endfunction()

# One bounded libFuzzer run: new inputs go to a corpus directory in the build
# tree, so the committed seeds stay as they are; crashes are written beside it.
function(_vellumo_register_fuzz_test target timeout)
  target_compile_options(${target} PRIVATE ${VELLUMO_FUZZ_SANITIZERS})
  target_link_options(${target} PRIVATE ${VELLUMO_FUZZ_SANITIZERS})
  set(dictionary)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${target}.dict)
    set(dictionary -dict=${CMAKE_CURRENT_SOURCE_DIR}/${target}.dict)
  endif()
  set(work_corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus/${target})
  file(MAKE_DIRECTORY ${work_corpus})
  add_test(NAME ${target}
    COMMAND ${target} -runs=200000 -max_total_time=60 -detect_leaks=1 ${dictionary}
            -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${target}-
            ${work_corpus} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${target})
  set_tests_properties(${target} PROPERTIES
    LABELS fuzz
    TIMEOUT ${timeout}
    ENVIRONMENT "${VELLUMO_FUZZ_ENV}")
endfunction()
