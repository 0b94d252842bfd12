# Runs a fuzzer for a bounded time on a fresh copy of its seed corpus; fails on any finding.
# cmake -DFUZZER=<program> -DSEEDS=<dir> -DWORK_DIR=<dir> -DSECONDS=<n> -P RunBounded.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/artifacts")
file(COPY "${SEEDS}/" DESTINATION "${WORK_DIR}/corpus")

execute_process(
    COMMAND "${FUZZER}" "${WORK_DIR}/corpus" -max_total_time=${SECONDS} "-artifact_prefix=${WORK_DIR}/artifacts/"
    RESULT_VARIABLE result
)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FUZZER} failed (${result}); the input that did it is in ${WORK_DIR}/artifacts")
endif()
