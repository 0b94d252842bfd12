#pragma once

#include <sys/resource.h>

#include <csignal>

// While it lives, files this process writes may grow to the given size: a longer write fails with
// EFBIG instead of ending the program with SIGXFSZ. The limit and the signal's handling are put
// back at its end, however the test leaves its scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
        : PreviousHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &Previous);
        rlimit limit = Previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &Previous);
        std::signal(SIGXFSZ, PreviousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit Previous{};
    void (*PreviousHandler)(int);
};
