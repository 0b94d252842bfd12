/*
 * Works out the Earth's mass from one flight, and a best-fit slope of T² over r³ from many. The
 * mass is computed in metres, the fit in thousands of km so that it compares directly with the
 * slope from EarthGM.
 */
#include "KeplerLaw.h"

#include "OrbitModel.h"

namespace {

constexpr long double MetresPerThousandKm = 1e6L;

long double Cube(long double x)
{
    return x * x * x;
}

} // namespace

double EarthMassFromRow(const FlightRecord &row)
{
    // A row without a period would divide by zero, so it yields 0 as its mass.
    if (row.PeriodSeconds == 0)
        return 0;
    const long double r = static_cast<long double>(row.RadiusKm) * MetresPerKilometre;
    const long double t = static_cast<long double>(row.PeriodSeconds);
    const long double twoPiSquared = TwoPi * TwoPi;
    return static_cast<double>(twoPiSquared * Cube(r) / (GravitationalConstant * t * t) / 1e24L);
}

double PredictedKeplerSlope()
{
    return static_cast<double>(TwoPi * TwoPi * Cube(MetresPerThousandKm) / EarthGM);
}

KeplerLine FitKeplerLine(std::span<const FlightRecord> rows)
{
    // Through the origin, least squares: slope = Σ x y / Σ x², x = r³, y = T².
    long double sumXY = 0;
    long double sumXX = 0;
    for (const FlightRecord &row : rows) {
        const long double x = Cube(static_cast<long double>(row.RadiusKm) / 1000.0L);
        const long double t = static_cast<long double>(row.PeriodSeconds);
        sumXY += x * t * t;
        // The squares let wide orbits dominate the fit: r = 42.164 gives x ≈ 74,958, r = 7.178
        // only about 370.
        sumXX += x * x;
    }
    KeplerLine line;
    if (sumXX == 0)
        return line;
    line.Slope = static_cast<double>(sumXY / sumXX);
    const double predicted = PredictedKeplerSlope();
    line.DeviationPercent = (line.Slope - predicted) / predicted * 100.0;
    return line;
}
