#pragma once

#include <cmath>
#include <numbers>

// The independent check the tests hold the program to: a circular orbit of radius r (metres)
// round the Earth, by Kepler's third law, in plain double arithmetic.
inline constexpr double KeplerGM = 3.986e14;

inline double KeplerPeriod(double r)
{
    return 2 * std::numbers::pi * std::sqrt(r * r * r / KeplerGM);
}

inline double OrbitRadius(double altitudeKm)
{
    return altitudeKm * 1000 + 6.378e6;
}
