#include "ReadLongDouble.h"

#include <cerrno>
#include <cstdlib>
#include <string>

// The browser build's C++ library has no floating-point from_chars; its C library's strtold reads
// exactly (correctly rounded) and knows no locale but C's, so it gives the same result.
std::from_chars_result ReadLongDouble(const char *first, const char *last, long double &value)
{
    // strtold reads up to a NUL that the caller's range need not have.
    const std::string text(first, last);
    char *end = nullptr;
    errno = 0;
    const long double read = std::strtold(text.c_str(), &end);
    const auto *stop = first + (end - text.c_str());
    if (stop == first)
        return {first, std::errc::invalid_argument};
    if (errno == ERANGE)
        return {stop, std::errc::result_out_of_range};
    value = read;
    return {stop, std::errc()};
}
