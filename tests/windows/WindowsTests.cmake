# The tests of the Windows build, run under Wine by ctest (run_under_wine.sh is the build's
# CMAKE_CROSSCOMPILING_EMULATOR): the model, the readouts, the conversions, the error box, the
# window and its commands with the same expectations as on Linux, and the installer and the
# portable folder end to end. What needs Linux itself (rlimits, /proc, X11, Wayland, the Debian
# package, a screen reader) stays in the Linux tree. Included from tests/CMakeLists.txt.

# Where the Windows programs find the DLLs: Qt's prefix (Zstandard's too), MinGW's runtime.
set(wine_path_folders "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE dll_path
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(dll_folder "${dll_path}" DIRECTORY)
    list(APPEND wine_path_folders "${dll_folder}")
endforeach()
list(REMOVE_DUPLICATES wine_path_folders)
string(REPLACE ";" ":" dll_path "${wine_path_folders}")
# The offscreen platform lays text out with the fonts in QT_QPA_FONTDIR: the Linux tree's own
# (fonts-dejavu-core, through Wine's drive Z:), so that text measures as it does there.
set(wine_environment KREISBAHNEN_WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix KREISBAHNEN_DLL_PATH=${dll_path}
    QT_QPA_FONTDIR=Z:/usr/share/fonts/truetype/dejavu)

# wine_test(NAME [kreisbahnen_test arguments]): a Qt Test program of the Linux tree, run under Wine.
function(wine_test name)
    kreisbahnen_test(${name} ${ARGN})
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${wine_environment})
    set_property(TEST ${name} APPEND PROPERTY LABELS windows)
    # Wine's own start costs seconds, and the first test also makes the prefix (a minute on a
    # slow machine): no test under Wine gets less than five minutes.
    get_test_property(${name} TIMEOUT timeout)
    if(timeout LESS 300)
        set_tests_properties(${name} PROPERTIES TIMEOUT 300)
    endif()
    # The same stack as the program's, for the nested runs.
    target_link_options(${name} PRIVATE -Wl,--stack,8388608)
endfunction()

# wine_test_of(NAME FUNCTIONS function... [kreisbahnen_test arguments]): as wine_test, running only
# the test functions named.
function(wine_test_of name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "FUNCTIONS;SOURCES;LIBRARIES;LABELS;ENVIRONMENT")
    qt_add_executable(${name} ${name}.cpp ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBRARIES})
    target_link_options(${name} PRIVATE -Wl,--stack,8388608)
    kreisbahnen_test(${name} COMMAND ${name} ${ARG_FUNCTIONS} LABELS ${ARG_LABELS} windows TIMEOUT 600
        ENVIRONMENT QT_QPA_PLATFORM=offscreen ${ARG_ENVIRONMENT} ${wine_environment})
endfunction()

wine_test(tst_orbitmodel LIBRARIES Orbit LABELS model)
wine_test(tst_readouttexts LIBRARIES Orbit LABELS model)
wine_test(tst_textconversion LIBRARIES KreisbahnenUi LABELS model)
wine_test(tst_pacer LIBRARIES KreisbahnenUi LABELS model)

wine_test(tst_errorbox LIBRARIES KreisbahnenUi LABELS window)
set_target_properties(tst_errorbox PROPERTIES OUTPUT_NAME "TST_ErrorBox.Test")

set(offscreen_screens "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/offscreen_screens.json")
wine_test(tst_window SOURCES FinishClick_desktop.cpp LIBRARIES KreisbahnenUi LABELS window TIMEOUT 600
    ENVIRONMENT ${offscreen_screens})
target_compile_definitions(tst_window PRIVATE KREISBAHNEN_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources")

# Every other Qt Test program that runs on the offscreen platform, as on Linux: the files they
# write (the CSV, the pictures) in the encodings Windows has, the placement, the scales and the
# themes under Windows' own style. Not tst_flight: under Wine a held flight now and then stops
# seeing the test's timer (one run in three waits until Qt Test's five minutes are up), so it
# stays in the Linux tree until that is understood.
wine_test(tst_keplerlaw LIBRARIES Orbit LABELS model)
wine_test(tst_pictures LIBRARIES Qt6::Gui LABELS resources)
target_compile_definitions(tst_pictures PRIVATE KREISBAHNEN_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources")
wine_test(tst_storedpicture LIBRARIES KreisbahnenUi LABELS resources)
target_compile_definitions(tst_storedpicture PRIVATE KREISBAHNEN_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources")
wine_test(tst_placement LIBRARIES KreisbahnenDesktop LABELS window ENVIRONMENT ${offscreen_screens})
wine_test(tst_stress LIBRARIES KreisbahnenUi LABELS window TIMEOUT 600 SOURCES TestStack_windows.cpp)
# Its nesting meets the end of a 4 MiB stack, as on Linux (the last --stack given is the one taken).
target_link_options(tst_stress PRIVATE -Wl,--stack,4194304)
wine_test(tst_windowicon LIBRARIES KreisbahnenUi LABELS window)
target_compile_definitions(tst_windowicon PRIVATE KREISBAHNEN_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources")
wine_test(tst_failures LIBRARIES KreisbahnenUi LABELS window TIMEOUT 600)
wine_test(tst_accessibility LIBRARIES KreisbahnenUi LABELS window TIMEOUT 600 ENVIRONMENT LANG=de_DE.UTF-8)
wine_test(tst_highdpi LIBRARIES KreisbahnenUi LABELS window TIMEOUT 600)
target_compile_definitions(tst_highdpi PRIVATE KREISBAHNEN_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources"
    HIGHDPI_SCREENS="${CMAKE_CURRENT_SOURCE_DIR}/highdpi_screens.json")
wine_test(tst_themes LIBRARIES KreisbahnenUi LABELS window TIMEOUT 600)
# The Messreihe and the saved picture under German settings, where Windows writes its 8-bit
# files in its own code page: the CSV must be UTF-8 there too. Left to the Linux tree: the
# worksheet read back (pdftotext and pdfinfo are Linux programs), the Kepler diagram's pixels
# (its test lays the diagram out for a 14-pixel line, the Linux tree's default font's; under
# Wine two of the points are then looked for where none is drawn), the folder first offered
# (the Wine prefix has a Pictures folder where the Linux tests' home has none) and the failed
# saves, whose reasons come from Linux's file systems (/proc, a read-only folder, a size limit).
wine_test_of(tst_measurements LIBRARIES KreisbahnenUi LABELS window SOURCES FileSizeLimit_windows.cpp
    ENVIRONMENT LANG=de_DE.UTF-8
    FUNCTIONS rowsFromRealFlights runsWithoutARow nestedStartAddsOneRow altitudeChangedDuringTheRun sameHeightTwice
        deletion copiedTable csvBytes failedSave comparisonCircles coloursApartForColourBlindness
        windowBesideTheMainOne windowForScreenReaders paintsPerFlight)
wine_test_of(tst_orbitpicture LIBRARIES KreisbahnenUi LABELS window SOURCES FileSizeLimit_windows.cpp
    ENVIRONMENT LANG=de_DE.UTF-8
    FUNCTIONS contextMenu keyboardMenu copiedPicture copiedWithoutTheInfoBox copiedDuringARun suggestedName
        savedPicture saveDialogKeepsItsFolderAfterAnother saveDialogDuringARun failedSaveDuringARun)
target_compile_definitions(tst_orbitpicture PRIVATE KREISBAHNEN_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources")

# The commands: under Wine each step of a run costs about 0.4 ms (natively 0.01), so the whole
# program takes six minutes there, two thirds of it in four long flights. Every function runs,
# with the flights that keep the figures (0 km, 800 km, the geostationary orbit), two nested
# starts and the paced 800 km flights; the altitude changed during a run (112 s alone), the
# slowest speed and the paced and nested 35,786 km flights are the Linux tree's alone.
qt_add_executable(tst_commands tst_commands.cpp)
target_link_libraries(tst_commands PRIVATE Qt6::Test KreisbahnenUi)
target_link_options(tst_commands PRIVATE -Wl,--stack,8388608)
set(commands_on_wine
    startUp contextMenuInUserLanguage pasteByMenu altitudeChains pastedText keyFilter enterPressesButton
    heldEnterPressesOnce enterInAltitudeFieldPressesNothing keysThatScroll clearWhileIdle infoBox stopDuringRun
    endDuringRun windowClosedDuringRun speedChangeDuringRun errorDuringRunKeepsRunning
    "startRun:0 km" "startRun:800 km at the start speed" "startRun:800 km at the fast end"
    "startRun:35786 km, geostationary"
    "nestedStart:800 km, Start again at 0.25, in a step" "nestedStart:800 km, Start again at 0.75, in a wait"
    "pacedFlightSameFigures:800 km at the start speed" "pacedFlightSameFigures:800 km at the fast end")
kreisbahnen_test(tst_commands COMMAND tst_commands ${commands_on_wine} LABELS window windows TIMEOUT 600
    ENVIRONMENT QT_QPA_PLATFORM=offscreen LANG=de_DE.UTF-8 ${wine_environment})

# The installer and the portable zip end to end, in a fresh Wine prefix under Xvfb and openbox.
# They are packed after the build (tools/windows/build_windows.sh), so the test names their files.
kreisbahnen_test(wine_packages LABELS windows e2e TIMEOUT 900
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/run_wine_e2e.sh
        ${CMAKE_BINARY_DIR}/Kreisbahnen-${PROJECT_VERSION}-Setup.exe ${CMAKE_BINARY_DIR}/Kreisbahnen-${PROJECT_VERSION}-Windows.zip
    ENVIRONMENT WINE_E2E_ARTIFACTS=${CMAKE_BINARY_DIR}/wine-e2e-artifacts)
