#include "FlightRecord.h"
#include "Kepler.h"
#include "KeplerLaw.h"

#include <QTest>

#include <cmath>
#include <cstdint>
#include <vector>

// The lesson's figures from the class's rows, checked against constants worked out by hand and
// the independent period of tests/Kepler.h.
class TestKeplerLaw : public QObject {
    Q_OBJECT

private slots:
    void earthMassFromEachRow_data();
    void earthMassFromEachRow();
    void massOfARowWithoutPeriodIsZero();
    void predictedSlope();
    void lineThroughTheOrigin_data();
    void lineThroughTheOrigin();
    void lineOfRealFlights();
};

namespace {

FlightRecord Row(double radiusKm, std::int64_t periodSeconds)
{
    FlightRecord row;
    row.RadiusKm = radiusKm;
    row.PeriodSeconds = periodSeconds;
    return row;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<FlightRecord>)

void TestKeplerLaw::earthMassFromEachRow_data()
{
    QTest::addColumn<double>("altitudeKm");
    QTest::addColumn<qint64>("periodSeconds");
    // The periods the program shows at these heights (the readouts' figures).
    QTest::newRow("400 km") << 400.0 << qint64(5554);
    QTest::newRow("800 km") << 800.0 << qint64(6052);
    QTest::newRow("20,200 km") << 20200.0 << qint64(43122);
    QTest::newRow("geostationary") << 35786.0 << qint64(86164);
}

void TestKeplerLaw::earthMassFromEachRow()
{
    QFETCH(double, altitudeKm);
    QFETCH(qint64, periodSeconds);
    const FlightRecord row = Row(altitudeKm + 6378.0, periodSeconds);
    // GM / G = 3.986e14 / 6.674e-11 kg = 5.9724 × 10²⁴ kg; a whole-second period moves it little.
    const double mass = EarthMassFromRow(row);
    QVERIFY2(std::abs(mass - 5.9724) < 5.9724 * 0.0005, qPrintable(QString::number(mass, 'g', 8)));
}

void TestKeplerLaw::massOfARowWithoutPeriodIsZero()
{
    QCOMPARE(EarthMassFromRow(Row(7178.0, 0)), 0.0);
}

void TestKeplerLaw::predictedSlope()
{
    // 4π² / 3.986e14 m³/s² × (10⁶ m)³ = 39.4784176 / 3.986e14 × 1e18 = 99,042.69 s² / (1,000 km)³.
    QVERIFY(std::abs(PredictedKeplerSlope() - 99042.69) < 0.01);
}

void TestKeplerLaw::lineThroughTheOrigin_data()
{
    QTest::addColumn<std::vector<FlightRecord>>("rows");
    QTest::addColumn<double>("slope");
    QTest::newRow("no rows") << std::vector<FlightRecord>{} << 0.0;
    // x = r³ = 1, y = T² = 100: the one point fixes the slope.
    QTest::newRow("one row") << std::vector<FlightRecord>{Row(1000, 10)} << 100.0;
    // (1, 100) and (8, 900): Σxy / Σx² = (100 + 7,200) / (1 + 64), not the mean of 100 and 112.5.
    QTest::newRow("two rows off the line") << std::vector<FlightRecord>{Row(1000, 10), Row(2000, 30)} << 7300.0 / 65.0;
    QTest::newRow("a row at the origin") << std::vector<FlightRecord>{Row(0, 0), Row(1000, 10)} << 100.0;
}

void TestKeplerLaw::lineThroughTheOrigin()
{
    QFETCH(std::vector<FlightRecord>, rows);
    QFETCH(double, slope);
    const KeplerLine line = FitKeplerLine(rows);
    QVERIFY2(std::abs(line.Slope - slope) < 1e-9 * std::max(1.0, slope), qPrintable(QString::number(line.Slope)));
    if (slope == 0)
        QCOMPARE(line.DeviationPercent, 0.0);
    else
        QVERIFY(std::abs(line.DeviationPercent - (slope / 99042.69 - 1) * 100) < 1e-4);
}

void TestKeplerLaw::lineOfRealFlights()
{
    // Five heights with the independent period rounded as the readout rounds it: the line's slope
    // lies within 0.1 % of the law's.
    std::vector<FlightRecord> rows;
    for (double altitudeKm : {0.0, 400.0, 800.0, 20200.0, 35786.0}) {
        const double radiusKm = altitudeKm + 6378.0;
        rows.push_back(Row(radiusKm, std::llround(KeplerPeriod(radiusKm * 1000.0))));
    }
    const KeplerLine line = FitKeplerLine(rows);
    QVERIFY2(std::abs(line.DeviationPercent) < 0.1, qPrintable(QString::number(line.DeviationPercent)));
}

QTEST_APPLESS_MAIN(TestKeplerLaw)
#include "tst_keplerlaw.moc"
