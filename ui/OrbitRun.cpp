#include "OrbitRun.h"

#include "Accessibility.h"
#include "FlightFrames.h"
#include "OrbitModel.h"
#include "ReadoutTexts.h"
#include "TextConversion.h"
#include "Unit1.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <utility>

namespace {

int RunPace = DefaultRunPace;
Pacer::Clock RunClock = Pacer::SystemClock;
Pacer::Wait RunWait = Pacer::WaitHandlingEvents;

// Counts the runs that have ended by their own loop, so that a run can tell that a Start during
// one of its steps flew a nested run to its end.
unsigned long long RunsEnded = 0;

// The speed the last set-up showed: the satellite's own changes as it flies.
long double SetUpSpeed = 0;

bool WithoutAnimation = false;
bool Held = false;
// How many runs are on the stack, nested ones included.
int RunsFlying = 0;

// Pause is offered while a run flies, and its caption says what it does next.
void ShowHoldButton()
{
    QPushButton *button = Form1->Button6;
    const bool flies = RunsFlying > 0;
    // Disabled with the focus on it, the button would hand the focus on down the chain: it goes
    // to Start instead, the command that comes next.
    if (!flies && button->hasFocus())
        Form1->Button1->setFocus(Qt::OtherFocusReason);
    button->setEnabled(flies);
    const QString caption = Held ? QStringLiteral("Weiter") : QStringLiteral("Pause");
    if (button->text() != caption)
        button->setText(caption);
}

// A run on the stack from its start to its end, however it ends.
class FlyingRun {
public:
    FlyingRun()
    {
        ++RunsFlying;
        Held = false;
        ShowHoldButton();
    }
    ~FlyingRun()
    {
        if (--RunsFlying == 0)
            Held = false;
        if (Form1)
            ShowHoldButton();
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

void InitOrbit()
{
    Orbit.StopRequested = false;
    Form1->PaintBox1->RefreshArea();
    const long double altitudeKm = TextToReal(Form1->Edit2->text(), Form1->DecimalSeparator);
    if (SetUpOrbit(altitudeKm))
        WriteText(Form1->Edit2, QStringLiteral("50000"));
    Form1->PaintBox1->DrawStartMarker(Orbit.PosX, Orbit.PosY);
    SetUpSpeed = -Orbit.VelX;
    Form1->Edit3->setText(QString::fromStdString(FormatSpeed(-Orbit.VelX, Form1->ThousandsSeparator.toStdString())));
}

std::optional<FlightRecord> RunOrbit()
{
    const unsigned long long endedBefore = RunsEnded;
    const FlyingRun flying;
    Pacer pacer(RunPace, RunClock, RunWait);
    bool paced = RunPace > 0 && !WithoutAnimation;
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
            if (paced != (RunPace > 0 && !WithoutAnimation)) {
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
    return RecordFlight(Orbit.Altitude, SetUpSpeed, seconds);
}

double TimeStepAt(int position)
{
    return static_cast<double>(position / 200.0L);
}

void SetFlyWithoutAnimation(bool withoutAnimation)
{
    WithoutAnimation = withoutAnimation;
}

void HoldRun(bool held)
{
    Held = held && RunsFlying > 0;
    ShowHoldButton();
}

bool RunHeld()
{
    return Held;
}

bool RunFlies()
{
    return RunsFlying > 0;
}

void SetRunPace(int stepsPerSecond)
{
    RunPace = stepsPerSecond;
}

void SetRunClock(Pacer::Clock clock, Pacer::Wait wait)
{
    RunClock = std::move(clock);
    RunWait = std::move(wait);
}

void ShowPeriod(std::int64_t seconds)
{
    const QString period = QString::fromStdString(FormatPeriod(seconds));
    Form1->Edit4->setText(period);
    WriteText(Form1->Edit5, period);
    // Where the focus stays on "Start", a screen reader hears the result all the same, in words:
    // the colons of the shown text would be read aloud.
    Announce(Form1, QStringLiteral("Umlaufdauer ") + QString::fromStdString(SpokenPeriod(seconds)));
}
