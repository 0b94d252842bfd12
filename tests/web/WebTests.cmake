# The tests of the browser build (included from tests/CMakeLists.txt). The Qt Tests that need no
# window run under Node (run_in_node.sh is the build's CMAKE_CROSSCOMPILING_EMULATOR), with the
# same expectations as on Linux: every readout and period at every height comes out of the
# browser's long double (128 bits there) as it does out of the desktop's.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run_in_node.sh)

# node_test(NAME [kreisbahnen_test arguments]): a Qt Test program of the Linux tree, run under Node,
# which reads the host's files directly (the tests' pictures) and ends with main's status.
function(node_test name)
    kreisbahnen_test(${name} ${ARGN})
    set_property(TEST ${name} APPEND PROPERTY LABELS web node)
    target_link_options(${name} PRIVATE "SHELL:-s NODERAWFS=1" "SHELL:-s EXIT_RUNTIME=1")
    target_link_libraries(${name} PRIVATE "-sDISABLE_EXCEPTION_CATCHING=0")
endfunction()

node_test(tst_orbitmodel LIBRARIES Orbit LABELS model)
node_test(tst_readouttexts LIBRARIES Orbit LABELS model)
node_test(tst_keplerlaw LIBRARIES Orbit LABELS model)
node_test(tst_textconversion LIBRARIES KreisbahnenUi LABELS model)
node_test(tst_pacer LIBRARIES KreisbahnenUi LABELS model)
node_test(tst_storedpicture LIBRARIES KreisbahnenUi LABELS resources)
target_compile_definitions(tst_storedpicture PRIVATE KREISBAHNEN_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources")

# chromium_test(NAME [kreisbahnen_test arguments]): a window test of the Linux tree, built for the
# page and run in headless Chromium (run_in_chromium.py). Its program file gets the name it has on
# the desktop, as the program's does (program_file.js), so that captions come out the same.
function(chromium_test name)
    kreisbahnen_test(${name} ${ARGN})
    set_property(TEST ${name} APPEND PROPERTY LABELS web chromium)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run_in_chromium.py)
    set(program_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_program_file.js)
    file(GENERATE OUTPUT ${program_file} CONTENT
        "Module['thisProgram'] = '/$<TARGET_FILE_BASE_NAME:${name}>';\nModule['preRun'] = [].concat(Module['preRun'] || [], [function () { FS.writeFile('/$<TARGET_FILE_BASE_NAME:${name}>', ''); }]);\n")
    target_link_options(${name} PRIVATE "SHELL:--pre-js ${program_file}")
    target_link_libraries(${name} PRIVATE "-sDISABLE_EXCEPTION_CATCHING=0")
endfunction()

chromium_test(tst_errorbox LIBRARIES KreisbahnenUi LABELS window)
set_target_properties(tst_errorbox PROPERTIES OUTPUT_NAME "TST_ErrorBox.Test")

# The tests that fly hand the page back until a flight has ended (FinishClick_web.cpp), which
# only a program that can suspend does. The pictures they compare with come along in the page's
# file system, under the same names.
chromium_test(tst_window SOURCES web/FinishClick_web.cpp LIBRARIES KreisbahnenUi LABELS window TIMEOUT 120)
target_compile_definitions(tst_window PRIVATE KREISBAHNEN_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources")
target_include_directories(tst_window PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_options(tst_window PRIVATE "SHELL:-s ASYNCIFY"
    "SHELL:--embed-file ${PROJECT_SOURCE_DIR}/resources/earth.png@${PROJECT_SOURCE_DIR}/resources/earth.png")
