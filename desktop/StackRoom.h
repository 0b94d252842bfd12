#pragma once

#include <cstddef>

// How many bytes of the calling thread's stack lie below the caller, taken from the stack's
// actual bounds (its size as the resource limit or the thread's attributes give it). Where the
// bounds cannot be told, the answer is as large as can be.
std::size_t StackRoomLeft();
