/*
 * Reads the process-wide CPU clock and adds its seconds and nanoseconds.
 */
#include "ProcessCpuTime.h"

#include <time.h>

std::chrono::nanoseconds ProcessCpuTime()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}
