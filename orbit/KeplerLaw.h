#pragma once

#include "FlightRecord.h"

#include <span>

// The figures of the lesson's second half, worked out from the class's own rows: the line of
// Kepler's third law and the Earth's mass. Units as in FlightRecord: T in s, r in 1,000 km.

// G in m³ / (kg s²), with the four digits a school's table of constants gives.
inline constexpr long double GravitationalConstant = 6.674e-11L;

// M = 4π² r³ / (G T²) from one row's own r and T, in 10²⁴ kg: about 5.97.
double EarthMassFromRow(const FlightRecord &row);

// 4π² / GM in s² / (1,000 km)³: the slope the law predicts for T² over r³, about 99,043.
double PredictedKeplerSlope();

// The line through the origin that fits T² over r³ best (least squares): its slope, and how far
// that lies from the predicted one, in per cent. No rows: both zero.
struct KeplerLine {
    double Slope = 0;            // s² / (1,000 km)³
    double DeviationPercent = 0; // (Slope - predicted) / predicted × 100
};
KeplerLine FitKeplerLine(std::span<const FlightRecord> rows);
