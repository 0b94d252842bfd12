# What the test scripts run with cmake -P check before they start.

# require_variables(NAME...): fails unless each variable was given (-D NAME=...).
function(require_variables)
    foreach(variable ${ARGN})
        if(NOT ${variable})
            message(FATAL_ERROR "${variable} is not set")
        endif()
    endforeach()
endfunction()

# require_program(VARIABLE PROGRAM PACKAGE): finds the program into VARIABLE or fails, naming the
# Debian package that has it. A macro, so that VARIABLE is the caller's.
macro(require_program variable program package)
    find_program(${variable} ${program})
    if(NOT ${variable})
        message(FATAL_ERROR "${program} not found: install Debian's ${package}")
    endif()
endmacro()
