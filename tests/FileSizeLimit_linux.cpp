#include "FileSizeLimit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

FileSizeLimit::FileSizeLimit(std::int64_t bytes)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    Previous = limit.rlim_cur;
    // Past the limit the write fails with EFBIG instead of the signal that would end the test.
    std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = rlim_t(bytes);
    Limited = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    if (!Limited || getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    limit.rlim_cur = rlim_t(Previous);
    setrlimit(RLIMIT_FSIZE, &limit);
}

bool RunsAsAdministrator()
{
    return geteuid() == 0;
}
