# Fails when a C++ source of the project is not laid out as .clang-format says; clang-format's
# warnings show each place. Build trees are not looked at: only the source folders are.
#   cmake -D SOURCE_DIR=<project> -P check_format.cmake
include(${CMAKE_CURRENT_LIST_DIR}/ScriptRequirements.cmake)
require_variables(SOURCE_DIR)
require_program(CLANG_FORMAT clang-format-14 clang-format-14)

set(patterns "")
foreach(folder orbit ui desktop tests bench fuzz tools)
    list(APPEND patterns ${folder}/*.cpp ${folder}/*.h)
endforeach()
list(TRANSFORM patterns PREPEND "${SOURCE_DIR}/")
# main.cpp by name: a recursive pattern at the top would walk the build trees too, and through
# the Windows build's Wine prefix (its drive Z: is a link to /) the whole file system.
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" ${patterns})
list(APPEND sources main.cpp)
list(SORT sources)

execute_process(COMMAND "${CLANG_FORMAT}" --dry-run -Werror ${sources}
    WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    list(LENGTH sources count)
    message(FATAL_ERROR "Not formatted (clang-format-14 --dry-run over ${count} sources; "
        "clang-format-14 -i FILE… lays them out)")
endif()
