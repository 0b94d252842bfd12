#pragma once

#include <cstdint>
#include <string>

// One row of the class's measurement series: what the readouts showed for a flight that went
// once round, and the figures of Kepler's third law worked out from them.
struct FlightRecord {
    double AltitudeKm = 0;    // as the orbit was set up, clamped
    std::int64_t SpeedMs = 0; // the speed readout's numbers
    std::int64_t SpeedKmh = 0;
    std::string PeriodText;         // "1 : 40 : 52", as the period readout shows it
    std::int64_t PeriodSeconds = 0; // the rounded period the readout shows
    double RadiusKm = 0;            // altitude + the Earth's radius
    double KeplerRatio = 0;         // T² / r³, T in s and r in 1,000 km: about 99,000
};

// The row of a flight on the orbit set up at altitudeMetres with setUpSpeed (m/s) that showed
// the period periodSeconds.
FlightRecord RecordFlight(double altitudeMetres, long double setUpSpeed, std::int64_t periodSeconds);

// T = 2π √(r³ / GM) in seconds for an orbit radius in km: the curve the rows lie on.
long double KeplerCurvePeriod(long double radiusKm);
