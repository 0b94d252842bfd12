#include "Pacer.h"

#include <QTest>

#include <chrono>

using namespace std::chrono;

namespace {

// A clock that moves only when told: by each step's cost, and by the pacer's waits.
struct FakeTime {
    steady_clock::time_point Now{};
    int Reads = 0;
    QList<qint64> Waits; // µs

    Pacer PacerAt(int stepsPerSecond)
    {
        return Pacer(
            stepsPerSecond,
            [this] {
                ++Reads;
                return Now;
            },
            [this](nanoseconds wait) {
                Waits << duration_cast<microseconds>(wait).count();
                Now += wait;
            });
    }
};

} // namespace

class TestPacer : public QObject {
    Q_OBJECT

private slots:
    void schedule_data();
    void schedule();
    void noDriftOverManySteps();
    void realWaitWakesNoEarlier_data();
    void realWaitWakesNoEarlier();
};

void TestPacer::schedule_data()
{
    QTest::addColumn<int>("stepsPerSecond");
    QTest::addColumn<QList<qint64>>("stepCosts"); // µs each step takes, dispatch included
    QTest::addColumn<QList<qint64>>("waits");     // µs the pacer waits, in order

    // At 1,000 steps a second step n is due n ms after the start.
    QTest::addRow("on schedule: no wait") << 1000 << QList<qint64>{1000, 1000, 1000} << QList<qint64>{};
    QTest::addRow("ahead: waits until the next step is due")
        << 1000 << QList<qint64>{250, 400, 0} << QList<qint64>{750, 600, 1000};
    // A wait that overslept (timers wake late) is made up by the steps after it, on schedule.
    QTest::addRow("a little behind: catches up, then waits")
        << 1000 << QList<qint64>{3000, 100, 100, 100, 100} << QList<qint64>{700, 900};
    // A modal box held the run for 100 ms: the next steps are paced from there, not raced.
    QTest::addRow("far behind: starts afresh, no burst")
        << 1000 << QList<qint64>{100, 100'000, 100, 100} << QList<qint64>{900, 900, 900};
    // At 100 steps a second: 50 ms behind is still caught up; a microsecond more starts afresh.
    QTest::addRow("50 ms behind: catches up")
        << 100 << QList<qint64>{60'000, 0, 0, 0, 0, 0, 0} << QList<qint64>{10'000};
    QTest::addRow("just over 50 ms behind: starts afresh") << 100 << QList<qint64>{60'001, 0} << QList<qint64>{10'000};
    QTest::addRow("0 a second: never waits") << 0 << QList<qint64>{0, 100'000, 0} << QList<qint64>{};
}

void TestPacer::schedule()
{
    QFETCH(int, stepsPerSecond);
    QFETCH(QList<qint64>, stepCosts);
    QFETCH(QList<qint64>, waits);

    FakeTime time;
    Pacer pacer = time.PacerAt(stepsPerSecond);
    pacer.Start();
    for (const qint64 cost : stepCosts) {
        time.Now += microseconds(cost);
        pacer.AwaitNextStep();
    }

    QCOMPARE(time.Waits, waits);
    // A paced run reads the clock at its start and after each step, never in between; an unpaced
    // one never reads it.
    QCOMPARE(time.Reads, stepsPerSecond > 0 ? 1 + stepCosts.size() : 0);
}

void TestPacer::noDriftOverManySteps()
{
    // 12,000 steps a second do not divide a second into whole nanoseconds: 12,000 steps that
    // cost nothing still end exactly one second after the start.
    FakeTime time;
    Pacer pacer = time.PacerAt(12'000);
    pacer.Start();
    for (int step = 0; step < 12'000; ++step)
        pacer.AwaitNextStep();
    QCOMPARE(duration_cast<nanoseconds>(time.Now.time_since_epoch()).count(), 1'000'000'000);
    QCOMPARE(time.Waits.size(), 12'000);
}

void TestPacer::realWaitWakesNoEarlier_data()
{
    QTest::addColumn<qint64>("left");     // ns
    QTest::addColumn<qint64>("interval"); // ms

    QTest::addRow("a nanosecond") << qint64(1) << qint64(1);
    QTest::addRow("a step at 12,000 a second") << qint64(83'333) << qint64(1);
    QTest::addRow("just under a millisecond") << qint64(999'999) << qint64(1);
    QTest::addRow("a millisecond") << qint64(1'000'000) << qint64(1);
    QTest::addRow("just over a millisecond") << qint64(1'000'001) << qint64(2);
    QTest::addRow("a step at 120 a second") << qint64(8'333'333) << qint64(9);
    QTest::addRow("just under 50 ms") << qint64(49'999'999) << qint64(50);
}

void TestPacer::realWaitWakesNoEarlier()
{
    QFETCH(qint64, left);
    QFETCH(qint64, interval);

    // The real wait's timer is never due before the step, and no later than a millisecond after
    // it: an early one would wake the wait again and again, a core busy for the whole flight.
    const milliseconds wake = Pacer::WakeInterval(nanoseconds(left));
    QCOMPARE(wake.count(), interval);
    QVERIFY(wake >= nanoseconds(left));
}

QTEST_GUILESS_MAIN(TestPacer)
#include "tst_pacer.moc"
