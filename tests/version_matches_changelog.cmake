# Fails unless the newest entry of debian/changelog is VERSION, the project's version (a Debian
# revision after a dash and an epoch before a colon left aside).
#   cmake -D VERSION=... -D CHANGELOG=.../debian/changelog -P version_matches_changelog.cmake
file(STRINGS "${CHANGELOG}" first_line LIMIT_COUNT 1)
if(NOT first_line MATCHES "^kreisbahnen \\(([^)]+)\\) ")
    message(FATAL_ERROR "The first line of ${CHANGELOG} is not a changelog entry: '${first_line}'")
endif()
set(entry "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^[0-9]+:" "" upstream "${entry}")
string(REGEX REPLACE "-[^-]*$" "" upstream "${upstream}")
if(NOT upstream STREQUAL VERSION)
    message(FATAL_ERROR "debian/changelog's newest version is ${entry}, the project's (CMakeLists.txt) ${VERSION}")
endif()
message(STATUS "debian/changelog and CMakeLists.txt agree: ${VERSION}")
