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
