/*
 * Works out a flight's table row and the period curve from the model's constants.
 */
#include "FlightRecord.h"

#include "OrbitModel.h"
#include "ReadoutTexts.h"

#include <cmath>

FlightRecord RecordFlight(double altitudeMetres, long double setUpSpeed, std::int64_t periodSeconds)
{
    FlightRecord row;
    row.AltitudeKm = static_cast<double>(altitudeMetres / MetresPerKilometre);
    // Rounded as the speed readout rounds them, so that the row repeats its numbers.
    row.SpeedMs = RoundHalfEven(setUpSpeed);
    // Taken from the unrounded speed: 100.4 m/s gives 361, where 100 × 3.6 would give 360.
    row.SpeedKmh = RoundHalfEven(setUpSpeed * 3.6L);
    row.PeriodText = FormatPeriod(periodSeconds);
    row.PeriodSeconds = periodSeconds;
    const long double radiusKm = (altitudeMetres + EarthRadius) / MetresPerKilometre;
    row.RadiusKm = static_cast<double>(radiusKm);
    // At 800 km, r is 7.178 and T 6052 s: 36,626,704 / 369.837 is about 99,035.
    const long double radiusThousands = radiusKm / 1000.0L;
    const long double period = periodSeconds;
    row.KeplerRatio = static_cast<double>(period * period / (radiusThousands * radiusThousands * radiusThousands));
    return row;
}

long double KeplerCurvePeriod(long double radiusKm)
{
    // EarthGM is in m³/s², so the radius must be in metres.
    const long double r = radiusKm * MetresPerKilometre;
    return TwoPi * std::sqrt(r * r * r / EarthGM);
}
