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
    PreviousSignalHandler = std::signal(SIGXFSZ, SIG_IGN);
    SignalReplaced = PreviousSignalHandler != SIG_ERR;
    limit.rlim_cur = rlim_t(bytes);
    Limited = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    if (Limited && getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = rlim_t(Previous);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The signal's handling put back too, so that a later test sees the process as it was.
    if (SignalReplaced)
        std::signal(SIGXFSZ, PreviousSignalHandler);
}

bool RunsAsAdministrator()
{
    return geteuid() == 0;
}
