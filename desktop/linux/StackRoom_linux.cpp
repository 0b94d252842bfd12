#include "StackRoom.h"

#include <pthread.h>

#include <limits>

std::size_t StackRoomLeft()
{
    // For the main thread glibc derives the bounds from RLIMIT_STACK and the stack's mapping.
    // Reading them costs a look into /proc, so once per thread is enough.
    thread_local const char *const lowest = [] {
        void *address = nullptr;
        std::size_t size = 0;
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            pthread_attr_getstack(&attributes, &address, &size);
            pthread_attr_destroy(&attributes);
        }
        return static_cast<const char *>(address);
    }();
    const auto *here = static_cast<const char *>(__builtin_frame_address(0));
    if (!lowest || here <= lowest)
        return lowest ? 0 : std::numeric_limits<std::size_t>::max();
    return std::size_t(here - lowest);
}
