#include "OrbitRun.h"

#include "FlightFrames.h"
#include "OrbitModel.h"
#include "ReadoutTexts.h"
#include "RunLoop.h"
#include "Unit1.h"

#include <QCoreApplication>
#include <QEventLoop>

// The desktop's run loop: a flight waits in place, handling every event between its steps, so a
// handler may run nested inside it, another Start's whole flight too.

namespace {

// Counts the runs that have ended by their own loop, so that a run can tell that a Start during
// one of its steps flew a nested run to its end.
unsigned long long RunsEnded = 0;

bool Held = false;
// How many runs are on the stack, nested ones included.
int RunsFlying = 0;

// A run on the stack from its start to its end, however it ends.
class FlyingRun {
public:
    FlyingRun()
    {
        ++RunsFlying;
        Held = false;
        ShowHoldButton(true, Held);
    }
    ~FlyingRun()
    {
        if (--RunsFlying == 0)
            Held = false;
        ShowHoldButton(RunsFlying > 0, Held);
    }
    FlyingRun(const FlyingRun &) = delete;
    FlyingRun &operator=(const FlyingRun &) = delete;
};

// Waits for events, asleep in between, until the run is let go on, stopped, or a Start has flown
// a run of its own; the satellite and the clock stay where they are but for an altitude change,
// which puts the satellite on its new orbit.
void WaitWhileHeld(FlightFrames &frames, unsigned long long endedBefore)
{
    frames.Show();
    while (Held && !Orbit.StopRequested && RunsEnded == endedBefore) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        frames.Show();
    }
}

} // namespace

std::optional<FlightRecord> RunOrbit()
{
    const unsigned long long endedBefore = RunsEnded;
    const FlyingRun flying;
    Pacer pacer(RunPaceSet(), RunClockSet(), RunWaitSet());
    bool paced = RunsPaced();
    double estimate = 0;
    bool nestedRunEnded = false;
    {
        FlightFrames frames;
        Orbit.Elapsed = 0;
        if (paced)
            pacer.Start();
        do {
            estimate = OrbitStep(TimeStepAt(Form1->ScrollBar2->value()));
            const bool traceRepainted = Form1->PaintBox1->PlotTracePoint(Orbit.PosX, Orbit.PosY);
            // Before the events, so that the frame is painted with the trace point: the time is
            // that of the step's start.
            frames.AfterStep(paced ? pacer.Now() : Pacer::SystemClock(), traceRepainted);
            // Every handler may run here and while the run waits for its next step, nested, and
            // change the state read next.
            QCoreApplication::processEvents();
            if (paced != RunsPaced()) {
                paced = !paced;
                if (paced)
                    pacer.Start();
            }
            if (paced)
                pacer.AwaitNextStep();
            if (Held) {
                WaitWhileHeld(frames, endedBefore);
                // Let go on, the run keeps its pace from here: no burst of the steps it was held for.
                if (paced)
                    pacer.Start();
            }
            // A nested run has shown the period of the revolution it flew (or was stopped): this
            // run's own estimate, left from before it, would only overwrite that.
            nestedRunEnded = RunsEnded != endedBefore;
        } while (!nestedRunEnded && !(Orbit.Elapsed >= estimate) && !Orbit.StopRequested);
    }
    ++RunsEnded;
    if (Orbit.StopRequested || nestedRunEnded)
        return std::nullopt;
    const std::int64_t seconds = RoundHalfEven(estimate);
    ShowPeriod(seconds);
    return RecordFlight(Orbit.Altitude, SpeedShownAtSetUp(), seconds);
}

void HoldRun(bool held)
{
    Held = held && RunsFlying > 0;
    ShowHoldButton(RunsFlying > 0, Held);
}

bool RunHeld()
{
    return Held;
}

bool RunFlies()
{
    return RunsFlying > 0;
}
