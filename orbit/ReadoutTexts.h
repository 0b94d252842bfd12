#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// " 7.452 m/s  =  26.827 km/h": the speed in m/s and km/h, both rounded half to even and
// grouped by threes with the given thousands separator (UTF-8).
std::string FormatSpeed(long double speed, std::string_view thousandsSeparator);

// "1 : 40 : 52": whole seconds as hours, minutes and seconds, without padding or grouping.
std::string FormatPeriod(std::int64_t seconds);

// "1 Stunde, 40 Minuten, 52 Sekunden": the same period in words, for a screen reader, which would
// read the colons of the period text aloud. Every unit is named, zeros included.
std::string SpokenPeriod(std::int64_t seconds);

// Rounds to the nearest integer, ties to even, as every readout and pixel does.
std::int64_t RoundHalfEven(long double value);
