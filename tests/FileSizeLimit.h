#pragma once

#include <cstdint>

// Lets files grow to a number of bytes while it lives, as a full disk would: a longer write then
// fails instead of ending the program. Where the system has no such limit, nothing is limited
// and Applies says so.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::int64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool Applies() const { return Limited; }

private:
    std::uint64_t Previous = 0;
    void (*PreviousSignalHandler)(int) = nullptr;
    bool SignalReplaced = false;
    bool Limited = false;
};

// Whether the test runs with the rights of the system's administrator (root), who may write
// where others may not.
bool RunsAsAdministrator();
