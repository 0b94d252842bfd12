#include "Pacer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <utility>

using namespace std::chrono;

Pacer::Pacer(int stepsPerSecond, Clock clock, Wait wait)
    : StepsPerSecond(stepsPerSecond)
    , ReadClock(std::move(clock))
    , WaitFor(std::move(wait))
{
}

void Pacer::Start()
{
    if (StepsPerSecond <= 0)
        return;
    ScheduleStart = ReadClock();
    Latest = ScheduleStart;
    StepsDone = 0;
}

void Pacer::AwaitNextStep()
{
    if (StepsPerSecond <= 0)
        return;
    ++StepsDone;
    const steady_clock::time_point now = ReadClock();
    Latest = now;
    // Counted from the start rather than added up step by step, so that no rounding drifts.
    const steady_clock::time_point due = ScheduleStart + nanoseconds(StepsDone * 1'000'000'000 / StepsPerSecond);
    if (now - due > LargestLag) {
        ScheduleStart = now;
        StepsDone = 0;
        return;
    }
    if (now < due) {
        WaitFor(due - now);
        Latest = due;
    }
}

steady_clock::time_point Pacer::SystemClock()
{
    return steady_clock::now();
}

void Pacer::WaitHandlingEvents(nanoseconds time)
{
    const steady_clock::time_point deadline = steady_clock::now() + time;
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (nanoseconds left = time; left > nanoseconds::zero(); left = deadline - steady_clock::now()) {
        // Sleeps until the timer or any earlier event, which is handled at once.
        wake.start(WakeInterval(left));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

milliseconds Pacer::WakeInterval(nanoseconds left)
{
    // Rounded down, a wait shorter than a millisecond would not sleep at all, and a longer one
    // would wake once more before its end for every wait.
    return ceil<milliseconds>(left);
}
