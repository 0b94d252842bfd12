# The program as the browser loads it (included by the root CMakeLists.txt for a WebAssembly
# build): kreisbahnen.js and kreisbahnen.wasm beside Qt's qtloader.js, in the build's top folder.
#  - No ASYNCIFY: nothing in the program waits inside a handler in the browser. A flight is
#    advanced by a timer (ui/OrbitRun_web.cpp), boxes return at once and hold the flights while
#    they are up (desktop/web/ModalBox_web.cpp), saves are downloads, menus pop up; a build that
#    could suspend anywhere would be a third larger.
#  - Catching exceptions on at the link, after Qt's own flag that turns it off: the last flag
#    wins, and link libraries come after link options.
#  - As small as emscripten makes it: -Os, with binaryen's wasm-opt run by the link (-Oz minifies the
#    imports' module names, which Qt 6.4's loader then fails to instantiate).
#  - main.cpp without exception catching (it catches nothing): with it, its call into the
#    application's event loop goes through a catching wrapper, and the browser's return from that
#    loop (a JavaScript exception emscripten throws to keep the C++ stack) passes the wrapper,
#    which resets the stack pointer to main's frame. The frames below, where Qt keeps the
#    application's event loop, were then free to be overwritten, and Ende's quit reached the
#    overwritten loop ("memory access out of bounds").
#  - The page's loader passes the environment (ENV); the program's file name is set before main
#    (program_file.js), so that the error box's caption comes out as on the desktop.
set_target_properties(kreisbahnen PROPERTIES QT_WASM_EXTRA_EXPORTED_METHODS "ENV")
target_link_options(kreisbahnen PRIVATE -Os
    "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/program_file.js")
set_source_files_properties(${CMAKE_SOURCE_DIR}/main.cpp PROPERTIES COMPILE_OPTIONS -sDISABLE_EXCEPTION_CATCHING=1)
set_property(TARGET kreisbahnen APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/program_file.js)
target_link_libraries(kreisbahnen PRIVATE "-sDISABLE_EXCEPTION_CATCHING=0")
