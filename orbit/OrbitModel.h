#pragma once

#include <stdexcept>
#include <string>

// The one simulation state of the program: a satellite on a plane around a point-mass Earth.
// Stored values are doubles; every expression that produces them runs in extended precision.
struct OrbitState {
    double Altitude = 0; // m, height above ground of the orbit last set up
    double PosX = 0;     // m, +x to the right on screen
    double PosY = 0;     // m, +y up on screen
    double VelX = 0;     // m/s
    double VelY = 0;     // m/s
    double AccX = 0;     // m/s², used in the last step
    double AccY = 0;     // m/s²
    double TimeStep = 0; // s, step size of the last step
    double Elapsed = 0;  // s, simulated time of the current run
    bool StopRequested = false;
};

extern OrbitState Orbit;

inline constexpr long double EarthRadius = 6.378e6L; // m
inline constexpr long double EarthGM = 3.986e14L;    // m³/s²
inline constexpr long double MaxAltitude = 5.0e7L;   // m
inline constexpr long double MetresPerKilometre = 1000.0L;
inline constexpr long double TwoPi = 6.283185307179586476925286766559005768L;

// A floating-point failure of the model, carrying the message the user sees.
class FloatingPointError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char *DivisionByZeroMessage = "Gleitkommadivision durch Null";
inline constexpr const char *InvalidOperationMessage = "Ungültige Gleitkommaoperation";
inline constexpr const char *OverflowMessage = "Gleitkommaüberlauf";

// Sets Orbit up for a circular orbit at the given altitude. Returns true when the altitude
// was above MaxAltitude and has been clamped to it. Throws FloatingPointError for an altitude
// at or below the Earth's centre or one too large for a double in metres.
bool SetUpOrbit(long double altitudeKm);

// Advances Orbit by dt seconds (semi-implicit Euler) and returns the period estimate in seconds.
// Throws FloatingPointError at an operation that divides by zero, is invalid or overflows; the
// fields written before it keep their new values, the rest their old ones.
double OrbitStep(double dt);
