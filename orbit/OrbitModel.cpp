#include "OrbitModel.h"

#include <cmath>

OrbitState Orbit;

bool SetUpOrbit(long double altitudeKm)
{
    const double altitude = static_cast<double>(altitudeKm * MetresPerKilometre);
    if (std::isinf(altitude))
        throw FloatingPointError(OverflowMessage);
    Orbit.Altitude = altitude;

    bool clamped = false;
    if (Orbit.Altitude > MaxAltitude) {
        Orbit.Altitude = static_cast<double>(MaxAltitude);
        clamped = true;
    }

    Orbit.PosX = 0;
    Orbit.PosY = static_cast<double>(Orbit.Altitude + EarthRadius);

    // The checks the hardware would trap on: the velocity is not written when they fire.
    if (Orbit.PosY == 0)
        throw FloatingPointError(DivisionByZeroMessage);
    if (Orbit.PosY < 0)
        throw FloatingPointError(InvalidOperationMessage);
    Orbit.VelX = static_cast<double>(-std::sqrt(EarthGM / Orbit.PosY));
    Orbit.VelY = 0;
    return clamped;
}

double OrbitStep(double dt)
{
    const long double step = dt;
    Orbit.TimeStep = dt;
    Orbit.Elapsed = static_cast<double>(Orbit.Elapsed + step);

    const long double x = Orbit.PosX;
    const long double y = Orbit.PosY;
    const double r = static_cast<double>(std::sqrt(x * x + y * y));
    const long double rr = r;
    const double k = static_cast<double>(EarthGM / (rr * rr * rr));

    Orbit.AccX = static_cast<double>(-k * x);
    Orbit.AccY = static_cast<double>(-k * y);
    Orbit.VelX = static_cast<double>(Orbit.AccX * step + Orbit.VelX);
    Orbit.VelY = static_cast<double>(Orbit.AccY * step + Orbit.VelY);
    Orbit.PosX = static_cast<double>(Orbit.VelX * step + Orbit.PosX);
    Orbit.PosY = static_cast<double>(Orbit.VelY * step + Orbit.PosY);

    const long double vx = Orbit.VelX;
    const long double vy = Orbit.VelY;
    return static_cast<double>((TwoPi * rr) / std::sqrt(vx * vx + vy * vy));
}
