#include "TestStack.h"

#include <sys/resource.h>

#include <algorithm>

bool LimitMainStack(std::size_t bytes)
{
    // The main thread's stack grows on demand up to the limit, which can be lowered at run time.
    rlimit stack{};
    if (getrlimit(RLIMIT_STACK, &stack) != 0)
        return false;
    stack.rlim_cur = std::min<rlim_t>(stack.rlim_cur, bytes);
    return setrlimit(RLIMIT_STACK, &stack) == 0;
}
