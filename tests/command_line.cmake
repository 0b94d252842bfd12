# Runs the program with a command line and checks its exit code and its output, stream by stream:
#   cmake -D EXIT_CODE=N -D STREAM=stdout|stderr -D PATTERN_FILE=FILE -P command_line.cmake --
#         [VARIABLE=VALUE...] PROGRAM [OPTION...]
# The program runs without the caller's display, platform and language variables, with the
# VARIABLEs given. The test passes when it exits with N, writes to STREAM what the regular
# expression in FILE matches as a whole, and writes nothing to the other stream. The expression
# comes in a file because a test's command line and CTest's own checks split at ";".
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/ScriptRequirements.cmake)
require_variables(STREAM PATTERN_FILE)
if(NOT EXIT_CODE MATCHES "^[0-9]+$")
    message(FATAL_ERROR "EXIT_CODE is not an exit code: '${EXIT_CODE}'")
endif()
if(NOT STREAM MATCHES "^(stdout|stderr)$")
    message(FATAL_ERROR "STREAM is neither stdout nor stderr: '${STREAM}'")
endif()
file(READ "${PATTERN_FILE}" pattern)

# Everything after "--" is the command line to run.
set(command "")
set(after_dashes FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE ${last})
    if(after_dashes)
        list(APPEND command "${CMAKE_ARGV${index}}")
    elseif(CMAKE_ARGV${index} STREQUAL "--")
        set(after_dashes TRUE)
    endif()
endforeach()
if(NOT command)
    message(FATAL_ERROR "no program to run after --")
endif()

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=WAYLAND_SOCKET
        --unset=QT_QPA_PLATFORM --unset=XDG_SESSION_TYPE --unset=LANGUAGE --unset=LC_ALL --unset=LC_MESSAGES
        ${command}
    RESULT_VARIABLE code
    OUTPUT_VARIABLE output_stdout
    ERROR_VARIABLE output_stderr
    TIMEOUT 20)

if(STREAM STREQUAL "stdout")
    set(other stderr)
else()
    set(other stdout)
endif()
set(faults "")
if(NOT code STREQUAL EXIT_CODE)
    string(APPEND faults "exit code ${code}, expected ${EXIT_CODE}\n")
endif()
if(NOT output_${STREAM} MATCHES "${pattern}")
    string(APPEND faults "${STREAM} does not match\n  ${pattern}\n")
endif()
if(NOT output_${other} STREQUAL "")
    string(APPEND faults "${other} is not empty\n")
endif()
if(faults)
    list(JOIN command " " command_line)
    message(FATAL_ERROR "${command_line}:\n${faults}--- stdout:\n${output_stdout}--- stderr:\n${output_stderr}---")
endif()
message(STATUS "exit code ${code}, ${STREAM}: ${output_${STREAM}}")
