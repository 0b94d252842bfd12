#pragma once

#include <charconv>

// Reads a number written as digits with an optional point, exponent and sign, in the C locale's
// form, into the nearest long double: std::from_chars for long double, where the library has
// it. The result as from_chars gives it: where the reading stopped, and result_out_of_range for
// a number too large or too small to represent.
std::from_chars_result ReadLongDouble(const char *first, const char *last, long double &value);
