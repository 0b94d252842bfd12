#include "ReadoutTexts.h"

#include <cmath>

namespace {

std::string Grouped(std::int64_t value, std::string_view separator)
{
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += separator;
        text += digits[i];
    }
    return negative ? "-" + text : text;
}

// Whole seconds as the clock shows them.
struct HoursMinutesSeconds {
    std::int64_t hours;
    std::int64_t minutes;
    std::int64_t seconds;
};

HoursMinutesSeconds Clock(std::int64_t seconds)
{
    const std::int64_t minutesTotal = seconds / 60;
    return {minutesTotal / 60, minutesTotal % 60, seconds % 60};
}

std::string Counted(std::int64_t count, std::string_view one, std::string_view many)
{
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

} // namespace

std::int64_t RoundHalfEven(long double value)
{
    // llrint follows the current rounding mode, which is round-half-even unless changed, and
    // is far cheaper than nearbyint on long double: it runs twice in every step of a run.
    return std::llrint(value);
}

std::string FormatSpeed(long double speed, std::string_view thousandsSeparator)
{
    const std::int64_t metresPerSecond = RoundHalfEven(speed);
    const std::int64_t kilometresPerHour = RoundHalfEven(speed * 3.6L);
    // Appended in turn: GCC 12 at -O3 takes a literal prepended to a temporary for an
    // overlapping copy (-Wrestrict) where there is none.
    std::string text = " ";
    text += Grouped(metresPerSecond, thousandsSeparator);
    text += " m/s  =  ";
    text += Grouped(kilometresPerHour, thousandsSeparator);
    text += " km/h";
    return text;
}

std::string FormatPeriod(std::int64_t seconds)
{
    const auto [h, m, s] = Clock(seconds);
    return std::to_string(h) + " : " + std::to_string(m) + " : " + std::to_string(s);
}

std::string SpokenPeriod(std::int64_t seconds)
{
    const auto [h, m, s] = Clock(seconds);
    return Counted(h, "Stunde", "Stunden") + ", " + Counted(m, "Minute", "Minuten") + ", "
           + Counted(s, "Sekunde", "Sekunden");
}
