/*
 * Checks the orbit model's numbers without a window: whole revolutions, the altitude limit, and
 * the fields left behind when a set-up or a step raises a FloatingPointError. The model works on
 * the one global Orbit, so every test first assigns it a known state, then calls SetUpOrbit or
 * OrbitStep and reads the result back from Orbit. OrbitStep also returns an estimate of the
 * orbital period, and a run ends once Elapsed has reached it. The failure tests rest on the order
 * in which a step stores its fields, held in StepFields.
 */
#include "Kepler.h"
#include "OrbitModel.h"
#include "ReadoutTexts.h"

#include <QTest>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>

// Lets a whole OrbitState be a test-table column, as in stepFailures_data. The macro has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(OrbitState)

namespace {

// What one revolution leaves to judge: lastEstimate is the period in seconds that the final step
// returned, and both distances are in metres.
struct RunResult {
    long steps = 0;
    double lastEstimate = 0;
    double largestRadiusError = 0;
    double endDistanceFromStart = 0;
};

// Sets up an orbit and flies it once round as the window's run does, but without a window.
RunResult FlyOnce(double altitudeKm, double dt)
{
    // Every field goes back to its default first, so nothing from an earlier row or a failed
    // set-up leaks into this run.
    Orbit = OrbitState{};
    SetUpOrbit(altitudeKm);
    // PosY alone is the starting radius, because set-up puts the satellite at PosX = 0.
    const double r0 = Orbit.PosY;
    const double startX = Orbit.PosX;
    const double startY = Orbit.PosY;
    RunResult result;
    Orbit.Elapsed = 0;
    // The test comes after the step because there is no estimate before the first one. At 800 km
    // and 0.25 s the estimate lies just above 6052 s: after 24208 steps Elapsed is 6052.0 and the
    // loop goes on, after 24209 it is 6052.25 and the loop ends.
    do {
        result.lastEstimate = OrbitStep(dt);
        ++result.steps;
        const double radiusError = std::abs(std::hypot(Orbit.PosX, Orbit.PosY) - r0);
        result.largestRadiusError = std::max(result.largestRadiusError, radiusError);
    } while (Orbit.Elapsed < result.lastEstimate);
    result.endDistanceFromStart = std::hypot(Orbit.PosX - startX, Orbit.PosY - startY);
    return result;
}

// The fields a step writes, in the order it writes them.
const std::pair<const char *, double OrbitState::*> StepFields[] = {
    {"TimeStep", &OrbitState::TimeStep}, {"Elapsed", &OrbitState::Elapsed}, {"AccX", &OrbitState::AccX},
    {"AccY", &OrbitState::AccY},         {"VelX", &OrbitState::VelX},       {"VelY", &OrbitState::VelY},
    {"PosX", &OrbitState::PosX},         {"PosY", &OrbitState::PosY},
};

// A satellite circling at 800 km, with marks in the fields that only a step writes, as `change` leaves it.
template <typename Change>
OrbitState Circling(Change change)
{
    // The values fit together: 7.178e6 is 8e5 plus the Earth's radius of 6.378e6, and 7451.9 m/s
    // is the circular speed there. A row that changes one field therefore fails for that field
    // alone.
    OrbitState state{8e5, 0, 7.178e6, -7451.9, 0, 1, 2, 3, 4, false};
    change(state);
    return state;
}

// Compares the stored bits because == would call a kept NaN changed, NaN being unequal even to
// itself, and would take -0.0 for 0.0.
bool SameBits(double a, double b)
{
    // Copied rather than std::bit_cast, which the browser build's library lacks.
    std::uint64_t bitsA = 0;
    std::uint64_t bitsB = 0;
    std::memcpy(&bitsA, &a, sizeof a);
    std::memcpy(&bitsB, &b, sizeof b);
    return bitsA == bitsB;
}

} // namespace

// Qt Test finds each table by name: fullRun_data fills the rows for fullRun, and so on, so a test
// and its _data slot must be renamed together.
class TestOrbitModel : public QObject {
    Q_OBJECT

private slots:
    void fullRun_data();
    void fullRun();
    void clamping_data();
    void clamping();
    void failures_data();
    void failures();
    void stepFailures_data();
    void stepFailures();
};

void TestOrbitModel::fullRun_data()
{
    QTest::addColumn<double>("altitudeKm");
    QTest::addColumn<double>("dt");
    // A row's values must have exactly the column's type, or Qt Test stops the program; hence the
    // L suffix and the qint64 casts below.
    QTest::addColumn<long>("steps");
    QTest::addColumn<qint64>("roundedEstimate");
    QTest::addColumn<QString>("periodText");
    QTest::addColumn<QString>("speedTextPoint");
    QTest::addColumn<QString>("speedTextComma");

    // In the speed texts the mark groups thousands and is no decimal point: 7905 m/s times 3.6 is
    // about 28460 km/h. The period text splits the rounded seconds: 5069 = 1 * 3600 + 24 * 60 +
    // 29.
    QTest::addRow("0 km, dt 0.25 s") << 0.0 << 0.25 << 20277L << qint64(5069) << "1 : 24 : 29"
                                     << " 7.905 m/s  =  28.460 km/h"
                                     << " 7,905 m/s  =  28,460 km/h";
    QTest::addRow("800 km, dt 0.25 s") << 800.0 << 0.25 << 24209L << qint64(6052) << "1 : 40 : 52"
                                       << " 7.452 m/s  =  26.827 km/h"
                                       << " 7,452 m/s  =  26,827 km/h";
    QTest::addRow("35786 km, dt 0.25 s") << 35786.0 << 0.25 << 344655L << qint64(86164) << "23 : 56 : 4"
                                         << " 3.075 m/s  =  11.069 km/h"
                                         << " 3,075 m/s  =  11,069 km/h";
    QTest::addRow("50000 km, dt 0.25 s") << 50000.0 << 0.25 << 532888L << qint64(133222) << "37 : 0 : 22"
                                         << " 2.659 m/s  =  9.572 km/h"
                                         << " 2,659 m/s  =  9,572 km/h";
    QTest::addRow("800 km, dt 0.05 s") << 800.0 << 0.05 << 121045L << qint64(6052) << "1 : 40 : 52"
                                       << " 7.452 m/s  =  26.827 km/h"
                                       << " 7,452 m/s  =  26,827 km/h";
    // A coarser step changes the number of steps but not the readouts: 12105 steps of 0.5 s end at
    // 6052.5 s, and the estimate still rounds to 6052.
    QTest::addRow("800 km, dt 0.5 s") << 800.0 << 0.5 << 12105L << qint64(6052) << "1 : 40 : 52"
                                      << " 7.452 m/s  =  26.827 km/h"
                                      << " 7,452 m/s  =  26,827 km/h";
}

void TestOrbitModel::fullRun()
{
    QFETCH(double, altitudeKm);
    QFETCH(double, dt);
    QFETCH(long, steps);
    QFETCH(qint64, roundedEstimate);
    QFETCH(QString, periodText);
    QFETCH(QString, speedTextPoint);
    QFETCH(QString, speedTextComma);

    Orbit = OrbitState{};
    SetUpOrbit(altitudeKm);
    // At the start the satellite moves straight along negative x, so -VelX is the whole speed. It
    // must be read before the first step turns the velocity.
    const double speed = -Orbit.VelX;
    QCOMPARE(QString::fromStdString(FormatSpeed(speed, ".")), speedTextPoint);
    QCOMPARE(QString::fromStdString(FormatSpeed(speed, ",")), speedTextComma);

    // The first step's estimate by its definition: the distance before the move, the speed after it.
    const long double rBefore = std::hypot(Orbit.PosX, Orbit.PosY);
    const double firstEstimate = OrbitStep(dt);
    const long double vx = Orbit.VelX;
    const long double vy = Orbit.VelY;
    const double expected =
        static_cast<double>(2 * std::numbers::pi_v<long double> * rBefore / std::sqrt(vx * vx + vy * vy));
    // With x87's 80-bit long double the two agree to the bit. With a 113-bit long double (the
    // browser's) the model's distance, taken in long double, and this one, taken in double, can
    // round the quotient one step of a double apart: the estimate may differ in its last place,
    // which no readout shows.
    const bool agrees = LDBL_MANT_DIG == 64
                            ? firstEstimate == expected
                            : std::nextafter(std::nextafter(expected, 0.0), 0.0) <= firstEstimate
                                  && firstEstimate <= std::nextafter(std::nextafter(expected, 1e300), 1e300);
    QVERIFY2(
        agrees,
        qPrintable(
            QString("first estimate %1 s, expected %2 s").arg(firstEstimate, 0, 'g', 17).arg(expected, 0, 'g', 17)));

    // FlyOnce resets Orbit and sets it up anew, so the single step taken above does not count
    // towards the run.
    const RunResult run = FlyOnce(altitudeKm, dt);
    QCOMPARE(run.steps, steps);
    QCOMPARE(RoundHalfEven(run.lastEstimate), roundedEstimate);
    QCOMPARE(QString::fromStdString(FormatPeriod(RoundHalfEven(run.lastEstimate))), periodText);

    const double r0 = OrbitRadius(altitudeKm);
    // After a full revolution the estimate must agree with Kepler's law to a millisecond, much
    // tighter than the whole seconds compared above.
    QVERIFY2(
        std::abs(run.lastEstimate - KeplerPeriod(r0)) < 1e-3,
        qPrintable(
            QString("estimate %1 s, Kepler %2 s").arg(run.lastEstimate, 0, 'f', 6).arg(KeplerPeriod(r0), 0, 'f', 6)));
    QVERIFY2(run.largestRadiusError < 2000, qPrintable(QString("radius off by %1 m").arg(run.largestRadiusError)));
    // Back at the start within the one step the last test may overshoot by: far less than a pixel (125 km).
    const double oneStep = std::sqrt(KeplerGM / r0) * dt;
    QVERIFY2(
        run.endDistanceFromStart < oneStep,
        qPrintable(QString("ends %1 m from the start, one step is %2 m").arg(run.endDistanceFromStart).arg(oneStep)));
    QCOMPARE(Orbit.TimeStep, dt);
}

void TestOrbitModel::clamping_data()
{
    QTest::addColumn<double>("altitudeKm");
    QTest::addColumn<bool>("clamped");
    QTest::addColumn<double>("altitude");

    // The limit itself is allowed; one metre more, in the next row, is clamped.
    QTest::addRow("50000 km stays") << 50000.0 << false << 5.0e7;
    QTest::addRow("50000.001 km is clamped") << 50000.001 << true << 5.0e7;
    // Times 1000 this is 1e303 m, still within a double, so it is clamped instead of overflowing
    // as 1e306 km does in failures_data.
    QTest::addRow("1e300 km is clamped") << 1e300 << true << 5.0e7;
    // There is no clamping at the lower end: the radius is still positive, 6.278e6 m, and gives a
    // valid speed.
    QTest::addRow("-100 km stays") << -100.0 << false << -1.0e5;
}

void TestOrbitModel::clamping()
{
    QFETCH(double, altitudeKm);
    QFETCH(bool, clamped);
    QFETCH(double, altitude);

    Orbit = OrbitState{};
    QCOMPARE(SetUpOrbit(altitudeKm), clamped);
    QCOMPARE(Orbit.Altitude, altitude);
    QCOMPARE(Orbit.PosX, 0.0);
    // QCOMPARE allows doubles a tiny relative difference; against 0.0, as for PosX and VelY, that
    // leaves no room at all.
    QCOMPARE(Orbit.PosY, altitude + 6.378e6);
    QCOMPARE(Orbit.VelX, -std::sqrt(KeplerGM / Orbit.PosY));
    QCOMPARE(Orbit.VelY, 0.0);
}

void TestOrbitModel::failures_data()
{
    QTest::addColumn<double>("altitudeKm");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("positionWritten");

    // The radius comes out as exactly 0, so the speed's division fails after altitude and position
    // have been stored.
    QTest::addRow("-6378 km") << -6378.0 << "Gleitkommadivision durch Null" << true;
    // The radius is -622000 m, which puts a negative number under the square root, again after the
    // position is stored.
    QTest::addRow("-7000 km") << -7000.0 << "Ungültige Gleitkommaoperation" << true;
    // 1e306 km is 1e309 m, beyond the roughly 1.8e308 a double holds, so the failure comes before
    // anything is stored.
    QTest::addRow("1e306 km") << 1e306 << "Gleitkommaüberlauf" << false;
}

void TestOrbitModel::failures()
{
    QFETCH(double, altitudeKm);
    QFETCH(QString, message);
    QFETCH(bool, positionWritten);

    // A state that no set-up writes, so that every written field shows.
    const OrbitState before{1, 2, 3, 4, 5, 6, 7, 8, 9, true};
    Orbit = before;
    try {
        SetUpOrbit(altitudeKm);
        // Reached only if set-up returned normally; it ends the test, so a missing failure cannot
        // pass.
        QFAIL("no failure raised");
    } catch (const FloatingPointError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
    if (positionWritten) {
        QCOMPARE(Orbit.Altitude, altitudeKm * 1000);
        QCOMPARE(Orbit.PosX, 0.0);
        QCOMPARE(Orbit.PosY, altitudeKm * 1000 + 6.378e6);
    } else {
        QCOMPARE(Orbit.Altitude, before.Altitude);
        QCOMPARE(Orbit.PosX, before.PosX);
        QCOMPARE(Orbit.PosY, before.PosY);
    }
    // The velocity keeps its old value in every row, even where the position is new: a failed
    // set-up can leave the two belonging to different orbits.
    QCOMPARE(Orbit.VelX, before.VelX);
    QCOMPARE(Orbit.VelY, before.VelY);
    QCOMPARE(Orbit.AccX, before.AccX);
    QCOMPARE(Orbit.Elapsed, before.Elapsed);
    QCOMPARE(Orbit.StopRequested, before.StopRequested);
}

void TestOrbitModel::stepFailures_data()
{
    QTest::addColumn<OrbitState>("before");
    QTest::addColumn<double>("dt");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("firstKept");

    // firstKept: the field whose store the trap stops; it and every later field keep their values.
    QTest::addRow("at the Earth's centre, as a failed set-up leaves it") << Circling([](OrbitState &s) {
        s.Altitude = -6.378e6;
        s.PosY = 0;
    }) << 0.25 << "Gleitkommadivision durch Null"
                                                                         << "AccX";
    // The distance is not zero, so this is no division by zero; but about 4e14 divided by its cube
    // is near 4e344, too large for a double.
    QTest::addRow("a hair above the centre")
        << Circling([](OrbitState &s) { s.PosY = 1e-110; }) << 0.25 << "Gleitkommaüberlauf"
        << "AccX";
    QTest::addRow("elapsed time NaN") << Circling([](OrbitState &s) { s.Elapsed = NAN; }) << 0.25
                                      << "Ungültige Gleitkommaoperation"
                                      << "Elapsed";
    QTest::addRow("position NaN") << Circling([](OrbitState &s) { s.PosX = NAN; }) << 0.25
                                  << "Ungültige Gleitkommaoperation"
                                  << "AccX";
    QTest::addRow("velocity NaN") << Circling([](OrbitState &s) { s.VelY = NAN; }) << 0.25
                                  << "Ungültige Gleitkommaoperation"
                                  << "VelX";
    // DBL_MAX + DBL_MAX overflows at the second store, after TimeStep has taken dt.
    QTest::addRow("elapsed time beyond a double")
        << Circling([](OrbitState &s) { s.Elapsed = DBL_MAX; }) << DBL_MAX << "Gleitkommaüberlauf"
        << "Elapsed";
    // The move would reach -1e308 - 1.7e308 * 0.5 = -1.85e308, just past a double's range.
    QTest::addRow("position beyond a double") << Circling([](OrbitState &s) {
        s.PosX = -1e308;
        s.PosY = 0;
        s.VelX = -1.7e308;
    }) << 0.5 << "Gleitkommaüberlauf"
                                              << "PosX";
    // 2 * pi * 1e300 / 1e-10 is about 6e310. Only the returned estimate overflows, so all fields
    // are already stored and the empty name says that none is kept.
    QTest::addRow("estimate beyond a double") << Circling([](OrbitState &s) {
        s.PosY = 1e300;
        s.VelX = -1e-10;
    }) << 0.25 << "Gleitkommaüberlauf"
                                              << "";
    // The time step has to be 0: with a longer one gravity would give the satellite some speed,
    // and the estimate would no longer divide by zero.
    QTest::addRow("at rest, without a time step")
        << Circling([](OrbitState &s) { s.VelX = 0; }) << 0.0 << "Gleitkommadivision durch Null"
        << "";
}

void TestOrbitModel::stepFailures()
{
    QFETCH(OrbitState, before);
    QFETCH(double, dt);
    QFETCH(QString, message);
    QFETCH(QString, firstKept);

    Orbit = before;
    try {
        OrbitStep(dt);
        QFAIL("no failure raised");
    } catch (const FloatingPointError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }

    // What was written before the trap is finite; the store it stopped and all after it never happened.
    bool kept = false;
    for (const auto &[name, field] : StepFields) {
        // Once true, kept stays true for the rest of the list. With "VelX", the fields from
        // TimeStep to AccY must be finite, and those from VelX to PosY must hold their old bits.
        kept = kept || firstKept == name;
        if (kept)
            QVERIFY2(SameBits(Orbit.*field, before.*field), name);
        else
            QVERIFY2(std::isfinite(Orbit.*field), name);
    }
    QCOMPARE(kept, !firstKept.isEmpty()); // a misspelt name would keep nothing
    // TimeStep is stored before anything can fail, so it holds dt in every row.
    QCOMPARE(Orbit.TimeStep, dt);
    // Where the failure came later, time has already moved on by dt although the satellite may not
    // have moved.
    if (firstKept != "Elapsed")
        QCOMPARE(Orbit.Elapsed, before.Elapsed + dt);
    QVERIFY(SameBits(Orbit.Altitude, before.Altitude));
    QCOMPARE(Orbit.StopRequested, before.StopRequested);
}

// No application object is created, since the model needs neither a window nor an event loop.
QTEST_APPLESS_MAIN(TestOrbitModel)
#include "tst_orbitmodel.moc"
