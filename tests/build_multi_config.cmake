# Configures the project with a multi-configuration generator and builds the program in one
# configuration, which reaches the generated headers through a folder of its own.
#   cmake -D SOURCE_DIR=<project> -D BUILD_DIR=<scratch folder> -P build_multi_config.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ScriptRequirements.cmake)
require_variables(SOURCE_DIR BUILD_DIR)
require_program(NINJA ninja ninja-build)

# The tree is kept between runs, so that a second run only builds what changed.
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G "Ninja Multi-Config"
        -D CMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring with Ninja Multi-Config failed:\n${output}")
endif()

execute_process(
    COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --config Debug --target kreisbahnen --parallel 2
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "building with Ninja Multi-Config failed:\n${output}")
endif()
