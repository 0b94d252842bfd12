# Renders each manual page as man does for a reader under LANG=C and under de_DE.UTF-8, with
# man's and troff's warnings on; fails on any warning, on a character the terminal cannot show,
# and where a German word or the ellipsis comes out other than it should.
#   cmake -D PAGES=<page;...> -D WORK_DIR=<folder> -P check_man_pages.cmake
include(${CMAKE_CURRENT_LIST_DIR}/ScriptRequirements.cmake)
require_variables(PAGES WORK_DIR)
require_program(MAN man man-db)
require_program(LOCALEDEF localedef locales)

# Debian ships no compiled German locale; without one man cannot set it, says so and falls back
# to ASCII. A private one, compiled here, leaves /etc and /usr alone.
set(locales "${WORK_DIR}/locales")
if(NOT EXISTS "${locales}/de_DE.UTF-8/LC_CTYPE")
    file(MAKE_DIRECTORY "${locales}")
    execute_process(COMMAND "${LOCALEDEF}" -i de_DE -f UTF-8 "${locales}/de_DE.UTF-8"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT EXISTS "${locales}/de_DE.UTF-8/LC_CTYPE")
        message(FATAL_ERROR "localedef could not compile de_DE.UTF-8:\n${output}")
    endif()
endif()

set(problems "")
foreach(page ${PAGES})
    foreach(lang C de_DE.UTF-8)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env --unset=LC_ALL --unset=LC_MESSAGES --unset=LANGUAGE --unset=MANPAGER
                --unset=PAGER LOCPATH=${locales} LANG=${lang} MANWIDTH=80 "${MAN}" --warnings -l "${page}"
            RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE warnings)
        get_filename_component(name "${page}" NAME)
        set(where "${name} under LANG=${lang}")
        if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
            string(APPEND problems "${where}: exit code ${result}, warnings:\n${warnings}\n")
        endif()
        # Both pages name the button "Löschen", the menu entry "Bild speichern …" and what the
        # program offers beside the flight and writes: the flight clock, Pause and Weiter, the
        # arrows, flights without animation, the Messreihe with its Earth's mass, its CSV and its two
        # worksheets (the words perhaps spread or broken over two lines by the justification).
        set(offered "Flugzeit" "Pause" "Weiter" "Ohne[ \n]+Animation[ \n]+fliegen" "Messreihe"
            "Tabelle[ \n]+kopieren" "Als[ \n]+CSV[ \n]+speichern" "Arbeitsblatt[ \n]+als[ \n]+PDF[ \n]+speichern"
            "\\(CSV\\)" "\\(PDF\\)" "Erdmasse" "Sch(ü|ue)lerblatt" "L(ö|oe)sungsblatt")
        if(lang STREQUAL "C")
            set(expected "Loeschen" "Bild[ \n]+speichern[ \n]+\\.\\.\\."
                "Pfeile[ \n]+fuer[ \n]+Geschwindigkeit[ \n]+und[ \n]+Anziehung" ${offered})
            string(REGEX MATCH "[^\t\n -~]" foreign "${text}")
            if(foreign)
                string(APPEND problems "${where}: a character beyond ASCII: '${foreign}'\n")
            endif()
        else()
            set(expected "Löschen" "Bild[ \n]+speichern[ \n]+…"
                "Pfeile[ \n]+für[ \n]+Geschwindigkeit[ \n]+und[ \n]+Anziehung" ${offered})
        endif()
        foreach(word ${expected})
            string(REGEX MATCH "${word}" found "${text}")
            if(NOT found)
                string(APPEND problems "${where}: no '${word}' in:\n${text}\n")
            endif()
        endforeach()
    endforeach()
endforeach()
if(NOT problems STREQUAL "")
    message(FATAL_ERROR "${problems}")
endif()
