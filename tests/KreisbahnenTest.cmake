# kreisbahnen_test(NAME LABELS label... [TIMEOUT seconds] [SOURCES file...] [LIBRARIES target...]
#                  [COMMAND command argument...] [ENVIRONMENT VARIABLE=VALUE...]
#                  [PASS_REGULAR_EXPRESSION regex])
# Declares one test with all its properties. Without COMMAND it is a Qt Test program, built from
# NAME.cpp and SOURCES and linked with LIBRARIES, on the offscreen platform (ENVIRONMENT comes on
# top of that). With COMMAND, the test runs that command (another test's program, a script, a
# CMake script). Every test has labels, so that a group runs alone (ctest -L model), and a
# timeout, so that a hang fails CI at once (60 s by default; the sanitizer tree runs the same
# tests several times slower).
function(kreisbahnen_test name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "TIMEOUT;PASS_REGULAR_EXPRESSION"
        "LABELS;SOURCES;LIBRARIES;COMMAND;ENVIRONMENT")
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "kreisbahnen_test(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT ARG_LABELS)
        message(FATAL_ERROR "kreisbahnen_test(${name}): every test needs LABELS")
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 60)
    endif()
    if(ARG_COMMAND)
        if(ARG_SOURCES OR ARG_LIBRARIES)
            message(FATAL_ERROR "kreisbahnen_test(${name}): SOURCES and LIBRARIES build a Qt Test program; "
                "a COMMAND brings its own")
        endif()
        add_test(NAME ${name} COMMAND ${ARG_COMMAND})
    else()
        qt_add_executable(${name} ${name}.cpp ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBRARIES})
        add_test(NAME ${name} COMMAND ${name})
        list(PREPEND ARG_ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT})
    if(ARG_ENVIRONMENT)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    if(DEFINED ARG_PASS_REGULAR_EXPRESSION)
        set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${ARG_PASS_REGULAR_EXPRESSION}")
    endif()
endfunction()
