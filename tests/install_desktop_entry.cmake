# Installs the build into an empty staging root, as a package build does, and checks that the
# program, its desktop entry, its icons, its app-store data and the teachers' guide land where a
# desktop and a teacher find them, and that the entry and the app-store data are valid.
#   cmake -D BUILD_DIR=<build tree> -D STAGE_DIR=<scratch folder> -P install_desktop_entry.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ScriptRequirements.cmake)
require_variables(BUILD_DIR STAGE_DIR)
require_program(DESKTOP_FILE_VALIDATE desktop-file-validate desktop-file-utils)
require_program(APPSTREAMCLI appstreamcli appstream)

file(REMOVE_RECURSE "${STAGE_DIR}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE_DIR} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(id io.github.kreisbahnen.Kreisbahnen)
set(binary "${STAGE_DIR}/usr/bin/kreisbahnen")
set(entry "${STAGE_DIR}/usr/share/applications/${id}.desktop")
set(metainfo "${STAGE_DIR}/usr/share/metainfo/${id}.metainfo.xml")
set(icons "${STAGE_DIR}/usr/share/icons/hicolor/scalable/apps/${id}.svg")
foreach(size 16 22 24 32 48 64 128 256)
    list(APPEND icons "${STAGE_DIR}/usr/share/icons/hicolor/${size}x${size}/apps/${id}.png")
endforeach()
set(guide "${STAGE_DIR}/usr/share/doc/kreisbahnen/Anleitung.md")
set(guide_picture "${STAGE_DIR}/usr/share/doc/kreisbahnen/messreihe.png")
foreach(file "${binary}" "${entry}" "${metainfo}" "${guide}" "${guide_picture}" ${icons})
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "not installed: ${file}\ninstalled:\n${output}")
    endif()
endforeach()
# The installed guide links only what is installed beside it (the README stays in the source tree).
file(STRINGS "${guide}" guide_lines REGEX "\\]\\([^)]+\\)")
foreach(line ${guide_lines})
    string(REGEX MATCHALL "\\]\\([^)]+\\)" links "${line}")
    foreach(link ${links})
        string(REGEX REPLACE "^\\]\\(([^)#]*).*$" "\\1" target "${link}")
        if(target MATCHES "^[a-z]+:" OR target STREQUAL "")
            continue()
        endif()
        get_filename_component(guide_folder "${guide}" DIRECTORY)
        if(NOT EXISTS "${guide_folder}/${target}")
            message(FATAL_ERROR "the installed guide links ${target}, which is not installed beside it")
        endif()
    endforeach()
endforeach()
execute_process(COMMAND test -x "${binary}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "installed, but not executable: ${binary}")
endif()

# The entry must start the program that was installed beside it, found on the PATH by its name.
file(STRINGS "${entry}" exec_lines REGEX "^Exec=")
list(LENGTH exec_lines exec_count)
if(NOT exec_count EQUAL 1)
    message(FATAL_ERROR "expected one Exec line in ${entry}, found: ${exec_lines}")
endif()
string(REGEX REPLACE "^Exec=([^ ]*).*$" "\\1" command "${exec_lines}")
if(NOT EXISTS "${STAGE_DIR}/usr/bin/${command}")
    message(FATAL_ERROR "Exec=${command}, but no such program was installed into usr/bin")
endif()

# Hints count too: an entry with two main categories, for one, shows twice in some menus.
execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} "${entry}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate rejects the entry or has hints for it:\n${output}")
endif()

# The entry names the icon installed into the theme.
file(STRINGS "${entry}" icon_lines REGEX "^Icon=")
if(NOT icon_lines STREQUAL "Icon=${id}")
    message(FATAL_ERROR "expected Icon=${id} in ${entry}, found: ${icon_lines}")
endif()

# validate-tree also checks that the app-store data's launchable names the installed entry.
execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net "${STAGE_DIR}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "appstreamcli rejects the app-store data:\n${output}")
endif()
