#!/bin/sh
# Runs a Qt Test program built for the browser (its .js beside its .wasm) under Node, with the
# test's arguments; the exit code is the program's (a Qt Test's: the number of failures). The
# build's CMAKE_CROSSCOMPILING_EMULATOR for the tests that need no window.
# Node's own fetch would take the program's file names for URLs; Node reads them from disk.
exec node --no-experimental-fetch "$(dirname "$0")/run_in_node.js" "$@"
