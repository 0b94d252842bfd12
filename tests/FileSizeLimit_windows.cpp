#include "FileSizeLimit.h"

// Windows limits no file's size for a process: nothing to set, and Applies() says so.
FileSizeLimit::FileSizeLimit(std::int64_t) {}

FileSizeLimit::~FileSizeLimit() = default;

bool RunsAsAdministrator()
{
    return false;
}
