/*
 * Passes the range straight to std::from_chars, which leaves value unchanged on failure.
 */
#include "ReadLongDouble.h"

std::from_chars_result ReadLongDouble(const char *first, const char *last, long double &value)
{
    return std::from_chars(first, last, value);
}
