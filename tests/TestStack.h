#pragma once

#include <cstddef>

// Gives the main thread at most this much stack for the rest of the test, so that a test of deep
// nesting meets the stack's end whatever the shell allows. Returns whether the stack is now that
// small or smaller.
bool LimitMainStack(std::size_t bytes);
