// What the class's measurement series costs: a flight's row arriving in the open window "Messreihe"
// (the table and both pictures painted again), and the worksheet and the CSV file made for a
// lesson's three rows and for sixty. Medians of several rounds.
#include "Figures.h"
#include "FlightRecord.h"
#include "MeasurementSeries.h"
#include "MeasurementWindow.h"
#include "SeriesExport.h"
#include "Worksheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Rounds = 21;

// The median time of work, each round after its preparation (not timed).
double MedianMilliseconds(
    const std::function<void()> &work, const std::function<void()> &prepare = [] {})
{
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        prepare();
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Fill(MeasurementSeries &series, int rows)
{
    series.Clear();
    const double heights[] = {400, 800, 20200, 35786};
    for (int i = 0; i < rows; ++i) {
        const double altitude = heights[i % 4] * 1000;
        series.Add(RecordFlight(altitude, 3874.0, 43122));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    WriteFiguresWithFullStop();
    std::printf("platform %s, medians of %d rounds\n", qPrintable(QGuiApplication::platformName()), Rounds);

    MeasurementSeries series;
    MeasurementWindow window(&series);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    for (const int rows : {3, 60}) {
        // The row a flight adds, up to the window painted with it.
        const double arrival = MedianMilliseconds(
            [&] {
                series.Add(RecordFlight(800e3, 7451.9, 6052));
                QCoreApplication::processEvents();
            },
            [&] {
                Fill(series, rows - 1);
                QCoreApplication::processEvents();
            });
        Fill(series, rows);
        QByteArray pdf;
        const double worksheet = MedianMilliseconds([&] { pdf = SeriesWorksheetPdf(series, WorksheetKind::Solution); });
        QByteArray csv;
        const double table = MedianMilliseconds([&] { csv = SeriesCsv(series); });
        std::printf("%2d rows: the last row arriving in the open window %.2f ms; worksheet %.1f ms, "
                    "%lld kB; CSV %.3f ms, %lld bytes\n",
                    rows, arrival, worksheet, static_cast<long long>(pdf.size() / 1000), table,
                    static_cast<long long>(csv.size()));
    }
    return 0;
}
