#include "OrbitModel.h"

#include <cmath>

OrbitState Orbit;

namespace {

// The model's arithmetic traps on an invalid operation, a division by zero and an overflow, as the
// x87 does with those exceptions unmasked: the trap ends the computation before the store that
// would follow, so no NaN or infinity is ever stored. (A NaN put into the state from outside
// counts as an invalid operation where it is first used.)
struct TrappingArithmetic {
    // Rounds an extended result to double, as a store into a field does. Where the operands were
    // finite, only an invalid operation gives a NaN and only an overflow an infinity.
    static double Store(long double value)
    {
        if (std::isnan(value))
            throw FloatingPointError(InvalidOperationMessage);
        const double stored = static_cast<double>(value);
        if (std::isinf(stored))
            throw FloatingPointError(OverflowMessage);
        return stored;
    }

    static long double Divide(long double dividend, long double divisor)
    {
        if (divisor == 0)
            throw FloatingPointError(dividend == 0 || std::isnan(dividend) ? InvalidOperationMessage
                                                                           : DivisionByZeroMessage);
        return dividend / divisor;
    }
};

// The same arithmetic without the checks, for a step whose results are checked at its end.
struct PlainArithmetic {
    static double Store(long double value) { return static_cast<double>(value); }
    static long double Divide(long double dividend, long double divisor) { return dividend / divisor; }
};

// One step from the state `before`, writing `after` field by field in this order. The two may be
// the same state: each field is read before it is written.
template <typename Arithmetic>
double Advance(const OrbitState &before, OrbitState &after, double dt)
{
    const long double step = dt;
    after.TimeStep = dt;
    after.Elapsed = Arithmetic::Store(before.Elapsed + step);

    // The distance before the move, which the period estimate uses too.
    const long double x = before.PosX;
    const long double y = before.PosY;
    const double r = Arithmetic::Store(std::sqrt(x * x + y * y));
    const long double rr = r;
    const double k = Arithmetic::Store(Arithmetic::Divide(EarthGM, rr * rr * rr));

    after.AccX = Arithmetic::Store(-k * x);
    after.AccY = Arithmetic::Store(-k * y);
    after.VelX = Arithmetic::Store(after.AccX * step + before.VelX);
    after.VelY = Arithmetic::Store(after.AccY * step + before.VelY);
    after.PosX = Arithmetic::Store(after.VelX * step + x);
    after.PosY = Arithmetic::Store(after.VelY * step + y);

    const long double vx = after.VelX;
    const long double vy = after.VelY;
    return Arithmetic::Store(Arithmetic::Divide(TwoPi * rr, std::sqrt(vx * vx + vy * vy)));
}

// Kept out of line, so that the common step stays as lean as it was without the checks.
[[gnu::noinline]] double TrappingStep(double dt)
{
    return Advance<TrappingArithmetic>(Orbit, Orbit, dt);
}

} // namespace

bool SetUpOrbit(long double altitudeKm)
{
    using Arithmetic = TrappingArithmetic;
    Orbit.Altitude = Arithmetic::Store(altitudeKm * MetresPerKilometre);

    bool clamped = false;
    if (Orbit.Altitude > MaxAltitude) {
        Orbit.Altitude = static_cast<double>(MaxAltitude);
        clamped = true;
    }

    Orbit.PosX = 0;
    Orbit.PosY = Arithmetic::Store(Orbit.Altitude + EarthRadius);
    // At the Earth's centre this divides by zero; below it the root is of a negative number.
    Orbit.VelX = Arithmetic::Store(-std::sqrt(Arithmetic::Divide(EarthGM, Orbit.PosY)));
    Orbit.VelY = 0;
    return clamped;
}

double OrbitStep(double dt)
{
    // Checking every operation would double the cost of a step. A trap anywhere in it leaves a NaN
    // or an infinity that reaches the elapsed time, the position or the estimate, and so their sum;
    // only then is the step taken again with every operation checked, to stop at the one that traps.
    // (A sum too large for a double sends a sound step that way too; it then simply completes.)
    OrbitState next;
    const double estimate = Advance<PlainArithmetic>(Orbit, next, dt);
    if (std::isfinite(next.Elapsed + next.PosX + next.PosY + estimate)) [[likely]] {
        // Field by field: copying the whole state in and out costs more a step (bench/RESULTS.md).
        Orbit.TimeStep = next.TimeStep;
        Orbit.Elapsed = next.Elapsed;
        Orbit.AccX = next.AccX;
        Orbit.AccY = next.AccY;
        Orbit.VelX = next.VelX;
        Orbit.VelY = next.VelY;
        Orbit.PosX = next.PosX;
        Orbit.PosY = next.PosY;
        return estimate;
    }
    return TrappingStep(dt);
}
