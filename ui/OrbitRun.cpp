#include "OrbitRun.h"

#include "Accessibility.h"
#include "FlightRecord.h"
#include "MeasurementSeries.h"
#include "OrbitModel.h"
#include "ReadoutTexts.h"
#include "TextConversion.h"
#include "Unit1.h"

#include <QCoreApplication>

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

void RunOrbit()
{
    const unsigned long long endedBefore = RunsEnded;
    Pacer pacer(RunPace, RunClock, RunWait);
    Orbit.Elapsed = 0;
    pacer.Start();
    double estimate = 0;
    bool nestedRunEnded = false;
    do {
        estimate = OrbitStep(TimeStepAt(Form1->ScrollBar2->value()));
        Form1->PaintBox1->PlotTracePoint(Orbit.PosX, Orbit.PosY);
        // Every handler may run here and while the run waits for its next step, nested, and
        // change the state read next.
        QCoreApplication::processEvents();
        pacer.AwaitNextStep();
        // A nested run has shown the period of the revolution it flew (or was stopped): this
        // run's own estimate, left from before it, would only overwrite that.
        nestedRunEnded = RunsEnded != endedBefore;
    } while (!nestedRunEnded && !(Orbit.Elapsed >= estimate) && !Orbit.StopRequested);
    ++RunsEnded;
    if (!Orbit.StopRequested && !nestedRunEnded) {
        const std::int64_t seconds = RoundHalfEven(estimate);
        ShowPeriod(seconds);
        // Once per flight, with the figures the readouts now show.
        Form1->Measurements->Add(RecordFlight(Orbit.Altitude, SetUpSpeed, seconds));
    }
}

double TimeStepAt(int position)
{
    return static_cast<double>(position / 200.0L);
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
    Form1->Edit4->setText(QString::fromStdString(FormatPeriod(seconds)));
    // Where the focus stays on "Start", a screen reader hears the result all the same, in words:
    // the colons of the shown text would be read aloud.
    Announce(Form1, QStringLiteral("Umlaufdauer ") + QString::fromStdString(SpokenPeriod(seconds)));
}
