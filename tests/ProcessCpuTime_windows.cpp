/*
 * Adds the process's kernel and user times, each converted from a FILETIME to nanoseconds.
 */
#include "ProcessCpuTime.h"

#include <windows.h>

namespace {

// A FILETIME counts 100 ns.
std::chrono::nanoseconds FromFileTime(const FILETIME &time)
{
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
    const ULONGLONG ticks = (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return std::chrono::nanoseconds(std::int64_t(ticks) * 100);
}

} // namespace

std::chrono::nanoseconds ProcessCpuTime()
{
    FILETIME created{}, exited{}, system{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &system, &user);
    return FromFileTime(system) + FromFileTime(user);
}
