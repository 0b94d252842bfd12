#include "StackRoom.h"

#include <windows.h>

#include <limits>

std::size_t StackRoomLeft()
{
    // The bounds of the whole reservation, guard pages included; the thread never changes them.
    thread_local const char *const lowest = [] {
        ULONG_PTR low = 0;
        ULONG_PTR high = 0;
        GetCurrentThreadStackLimits(&low, &high);
        return reinterpret_cast<const char *>(low);
    }();
    const auto *here = static_cast<const char *>(__builtin_frame_address(0));
    if (!lowest || here <= lowest)
        return lowest ? 0 : std::numeric_limits<std::size_t>::max();
    return std::size_t(here - lowest);
}
