# vellumo_add_test(<target> LABEL unit|gui|e2e|fuzz SOURCES ... [LIBS ...]
#                  [PROGRAMS ...] [TIMEOUT seconds])
# The one way a test is added: builds the executable, registers it with CTest
# and labels it with its kind, so `ctest -L unit` (gui, e2e, fuzz) runs one kind.
#   unit  GoogleTest, no display; main() from tests/support runs it in a private home.
#   gui   GoogleTest inside a running wxApp (tests/gui/gui_main.cpp, through the
#         vellumo_guitest library), on a private desktop (tests/with-desktop.sh).
#   e2e   GoogleTest that starts the real PROGRAMS as processes on a private desktop;
#         the programs are built first.
#   fuzz  a libFuzzer target (clang build only) run with fixed seeds for a fixed
#         number of inputs from its committed corpus (tests/fuzz/corpus/<target>),
#         with its dictionary (<target>.dict), if any; fuzz_explore runs it longer.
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
    elseif(T_LABEL STREQUAL "fuzz")
      # Only a hang should end a fuzz test early: its runs are counted, not timed.
      set(T_TIMEOUT 900)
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

# A fuzz test gives the same verdict on every run of the suite: each of the
# seeds below runs a fixed number of inputs from a fresh copy of the committed
# corpus (tests/fuzz/run_fuzzer.sh); whatever it finds is thrown away with the
# copy. A finding is mended and its input committed to the corpus. The tests
# run alone: a fuzzer keeps a core busy, and tests beside it would wait on it.
# Long runs with random seeds that keep what they find: the fuzz_explore target.
set(VELLUMO_FUZZ_SEEDS 1 2 3)
set(VELLUMO_FUZZ_RUNS 5000)  # inputs per seed
set(VELLUMO_FUZZ_EXPLORE_SECONDS 600 CACHE STRING "Seconds each fuzzer runs in the fuzz_explore target")

function(_vellumo_register_fuzz_test target timeout)
  target_compile_options(${target} PRIVATE ${VELLUMO_FUZZ_SANITIZERS})
  target_link_options(${target} PRIVATE ${VELLUMO_FUZZ_SANITIZERS})
  set(dictionary)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${target}.dict)
    set(dictionary -dict=${CMAKE_CURRENT_SOURCE_DIR}/${target}.dict)
  endif()
  set(committed ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${target})
  list(JOIN VELLUMO_FUZZ_SEEDS " " seeds)
  add_test(NAME ${target}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/fuzz/run_fuzzer.sh $<TARGET_FILE:${target}> ${committed}
            ${CMAKE_CURRENT_BINARY_DIR}/${target}- ${VELLUMO_FUZZ_RUNS} "${seeds}"
            -detect_leaks=1 ${dictionary})
  set_tests_properties(${target} PROPERTIES
    LABELS fuzz
    TIMEOUT ${timeout}
    RUN_SERIAL TRUE
    ENVIRONMENT "${VELLUMO_FUZZ_ENV}")

  # The long run: a random seed, new inputs kept in the build tree's corpus for
  # the next run, crashes written beside it. Not a test: nothing runs it but a
  # developer (cmake --build build-fuzz --target fuzz_explore).
  set(work_corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus/${target})
  file(MAKE_DIRECTORY ${work_corpus})
  add_custom_target(fuzz_explore_${target}
    COMMAND ${CMAKE_COMMAND} -E env ${VELLUMO_FUZZ_ENV}
            $<TARGET_FILE:${target}> -max_total_time=${VELLUMO_FUZZ_EXPLORE_SECONDS} -detect_leaks=1 ${dictionary}
            -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${target}- ${work_corpus} ${committed}
    DEPENDS ${target}
    USES_TERMINAL  # Ninja's console pool: one fuzzer at a time
    COMMENT "Fuzzing ${target} for ${VELLUMO_FUZZ_EXPLORE_SECONDS} s with a random seed")
  if(NOT TARGET fuzz_explore)
    add_custom_target(fuzz_explore)
  endif()
  add_dependencies(fuzz_explore fuzz_explore_${target})
endfunction()
