# One case of the layer check, on a fresh copy of the fixture tree in WORK:
# appends the line TEXT to FILE of the copy and configures it (STAGE configure),
# or builds the unchanged copy first and builds again after the change (STAGE
# build, the way an edit reaches an existing build tree). An empty EXPECT means
# the change must pass; otherwise the step must fail with output matching
# EXPECT, in which @LINE@ stands for the number of the appended line.
cmake_minimum_required(VERSION 3.25)

function(run what expect_success)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expect_success AND NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed:\n${output}")
  endif()
  set(result ${result} PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(COPY ${FIXTURE}/ DESTINATION ${WORK}/src)
set(configure ${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build -G ${GENERATOR}
  -DCMAKE_CXX_COMPILER=${CXX} -DVELLUMO_LAYERS_MODULE=${MODULE})
set(build ${CMAKE_COMMAND} --build ${WORK}/build)

if(STAGE STREQUAL "build")
  run("Configuring the unchanged fixture" TRUE ${configure})
  run("Building the unchanged fixture" TRUE ${build})
endif()

set(line 1)
if(EXISTS ${WORK}/src/${FILE})
  file(READ ${WORK}/src/${FILE} text)
  string(REGEX REPLACE "[^\n]" "" newlines "${text}")
  string(LENGTH "${newlines}" line)
  math(EXPR line "${line} + 1")
endif()
file(APPEND ${WORK}/src/${FILE} "${TEXT}\n")

if(STAGE STREQUAL "build")
  run("Building after the change" FALSE ${build})
else()
  run("Configuring with the change" FALSE ${configure})
endif()

if(NOT EXPECT)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Adding '${TEXT}' to ${FILE} was refused:\n${output}")
  endif()
  return()
endif()
string(REPLACE "@LINE@" "${line}" expect "${EXPECT}")
if(result EQUAL 0)
  message(FATAL_ERROR "Adding '${TEXT}' to ${FILE} passed; it should have failed with '${expect}':\n${output}")
endif()
if(NOT output MATCHES "${expect}")
  message(FATAL_ERROR "Adding '${TEXT}' to ${FILE} failed, but without '${expect}':\n${output}")
endif()
