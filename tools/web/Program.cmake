# The program as the browser loads it (included by the root CMakeLists.txt for a WebAssembly
# build): kreisbahnen.js and kreisbahnen.wasm beside Qt's qtloader.js, in the build's top folder.
#  - ASYNCIFY: a modal box (the error box, a question) waits inside its handler, which in the
#    page means suspending the program until the box is closed. A flight never waits that way
#    (ui/OrbitRun_web.cpp), so one suspension at a time is enough.
#  - Catching exceptions on at the link, after Qt's own flag that turns it off: the last flag
#    wins, and link libraries come after link options.
#  - As small as emscripten makes it: -Oz, with binaryen's wasm-opt run by the link.
#  - The page's loader passes the environment (ENV); the program's file name is set before main
#    (program_file.js), so that the error box's caption comes out as on the desktop.
set_target_properties(kreisbahnen PROPERTIES QT_WASM_EXTRA_EXPORTED_METHODS "ENV")
target_link_options(kreisbahnen PRIVATE "SHELL:-s ASYNCIFY" -Oz
    "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/program_file.js")
set_property(TARGET kreisbahnen APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/program_file.js)
target_link_libraries(kreisbahnen PRIVATE "-sDISABLE_EXCEPTION_CATCHING=0")
