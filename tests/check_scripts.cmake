# Runs shellcheck over every shell script of the project (tools/, tests/, bench/, CI's entry),
# following what they source; fails on any finding.
#   cmake -D SOURCE_DIR=<project> -P check_scripts.cmake
include(${CMAKE_CURRENT_LIST_DIR}/ScriptRequirements.cmake)
require_variables(SOURCE_DIR)
require_program(SHELLCHECK shellcheck shellcheck)

file(GLOB_RECURSE scripts RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/tools/*.sh" "${SOURCE_DIR}/tests/*.sh" "${SOURCE_DIR}/bench/*.sh")
list(SORT scripts)
list(APPEND scripts .ci/run)

# SCRIPTDIR: a "shellcheck source=" path is taken from the script's own folder, as the scripts
# themselves find what they source.
execute_process(COMMAND "${SHELLCHECK}" --external-sources --source-path=SCRIPTDIR ${scripts}
    WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "shellcheck found the problems above in ${scripts}")
endif()
