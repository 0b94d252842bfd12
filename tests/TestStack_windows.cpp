#include "TestStack.h"

#include <windows.h>

bool LimitMainStack(std::size_t bytes)
{
    // The main thread's stack is reserved by the program file and cannot change at run time: the
    // build links the test with the size it asks for, and this checks that it did.
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    return high > low && high - low <= bytes;
}
