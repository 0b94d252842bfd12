#include "StackRoom.h"

#include <emscripten/stack.h>

#include <cstdint>

// The C stack lies in the module's memory and grows down towards its end; the thread library's
// attributes do not describe it, emscripten's own bounds do.
std::size_t StackRoomLeft()
{
    const std::uintptr_t lowest = emscripten_stack_get_end();
    const std::uintptr_t here = emscripten_stack_get_current();
    return here > lowest ? std::size_t(here - lowest) : 0;
}
