#include "OrbitRun.h"

#include "FlightFrames.h"
#include "OrbitModel.h"
#include "ReadoutTexts.h"
#include "RunLoop.h"
#include "Unit1.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The browser's run loop. A page can suspend the program inside a handler only once at a time,
// and only while it is suspended does the page draw and answer: a flight that waited in place,
// as on the desktop, would leave no suspension for a Start or an error box during it. So a
// flight here is an object on a stack of flights, and a timer of the page's event loop advances
// the one on top by the steps that are due, then hands the page back. A Start during a flight
// pushes its own flight on top; when that one ends, the flight below ends without its period,
// as a nested run does on the desktop. A modal box holds every flight until it is closed.

using namespace std::chrono;

namespace {

// Whether the runs wait as the page does (handing it back until the next step is due), or on a
// clock a test or a benchmark put in, whose wait only moves that clock.
bool WaitsForPage()
{
    using WaitFunction = void (*)(nanoseconds);
    const WaitFunction *function = RunWaitSet().target<WaitFunction>();
    return function && *function == &Pacer::WaitHandlingEvents;
}

// Counts the runs that have ended by their own loop, so that a flight can tell that a Start
// during it flew a flight of its own to its end.
unsigned long long RunsEnded = 0;

bool Held = false;

// The longest a burst of steps keeps the page from drawing and answering: half a frame, so that
// a flight without animation or on a slow device still lets the page draw every frame.
constexpr milliseconds BurstTime{8};
// How often a burst reads the system's clock for its time: every step would cost the per-step
// path a clock reading where the pacer already read one.
constexpr int StepsBetweenBurstChecks = 64;
// How often a flight held, or behind a modal box, looks whether it may go on.
constexpr milliseconds HeldLookInterval{16};

class Flight {
public:
    Flight()
        : Pace(RunPaceSet(), RunClockSet(),
               WaitsForPage() ? Pacer::Wait([this](nanoseconds time) { WaitAsked = time; }) : RunWaitSet())
    {
        Orbit.Elapsed = 0;
        if (Paced)
            Pace.Start();
    }
    Flight(const Flight &) = delete;
    Flight &operator=(const Flight &) = delete;

    unsigned long long EndedBefore = RunsEnded;
    bool Paced = RunsPaced();
    double Estimate = 0;
    // How long the pacer asked to wait after the last step, where the page does the waiting.
    std::optional<nanoseconds> WaitAsked;
    // Whether the flight was held or behind a box when last looked at: it goes on from there on
    // a fresh schedule, with no burst of the steps it missed.
    bool WasHeld = false;
    Pacer Pace;
    FlightFrames Frames;
};

std::vector<std::unique_ptr<Flight>> &Flights()
{
    static std::vector<std::unique_ptr<Flight>> flights;
    return flights;
}

void ShowHoldButtonNow()
{
    ShowHoldButton(!Flights().empty(), Held);
}

void AdvanceFlights();

// The one timer that advances the flights, owned by the application so that it goes with it.
QTimer &FlightTimer()
{
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [] {
            if (!Form1)
                return;
            // No exception crosses the timer's frame: a failed step is shown as a Start's is. The
            // flights below a failed one look again while its box is open, and go on once it is
            // closed; a burst that ends normally sets the timer itself.
            timer->start(HeldLookInterval);
            Form1->RunHandler(AdvanceFlights);
        });
    }
    return *timer;
}

void AdvanceAfter(milliseconds wait)
{
    FlightTimer().start(wait);
}

// The flight on top has ended by its own loop: shows its period unless it was stopped or a
// flight above it ended first, and takes it off the stack.
void EndTopFlight(bool nestedRunEnded)
{
    const double estimate = Flights().back()->Estimate;
    // Its marker leaves the area before the period is shown, as the desktop's loop's does.
    Flights().pop_back();
    ++RunsEnded;
    if (Flights().empty())
        Held = false;
    ShowHoldButtonNow();
    if (!Orbit.StopRequested && !nestedRunEnded && Form1) {
        const std::int64_t seconds = RoundHalfEven(estimate);
        ShowPeriod(seconds);
        // Once per flight, with the figures the readouts now show: the Start's handler has
        // long returned.
        Form1->AddToMeasurements(RecordFlight(Orbit.Altitude, SpeedShownAtSetUp(), seconds));
    }
}

// Takes a failed flight off the stack as the desktop's loop leaves it, by its exception: it has
// not ended by its own loop, so the flight below it flies on.
class FailedFlightLeaves {
public:
    explicit FailedFlightLeaves(const Flight &flight)
        : Watched(&flight)
    {
    }
    ~FailedFlightLeaves()
    {
        if (Watched && !Flights().empty() && Flights().back().get() == Watched) {
            Flights().pop_back();
            if (Flights().empty())
                Held = false;
            ShowHoldButtonNow();
        }
    }
    void Release() { Watched = nullptr; }
    FailedFlightLeaves(const FailedFlightLeaves &) = delete;
    FailedFlightLeaves &operator=(const FailedFlightLeaves &) = delete;

private:
    const Flight *Watched;
};

// Advances the flight on top by the steps that are due, until it must wait for the next one,
// its burst's time is up, or it ends. Returns how long the page has before the next burst, or
// nothing once the flight has ended.
std::optional<milliseconds> AdvanceTopFlight()
{
    Flight &flight = *Flights().back();
    FailedFlightLeaves onFailure(flight);
    const steady_clock::time_point burstEnd = steady_clock::now() + BurstTime;
    for (int steps = 1;; ++steps) {
        flight.Estimate = OrbitStep(TimeStepAt(Form1->ScrollBar2->value()));
        const bool traceRepainted = Form1->PaintBox1->PlotTracePoint(Orbit.PosX, Orbit.PosY);
        flight.Frames.AfterStep(flight.Paced ? flight.Pace.Now() : Pacer::SystemClock(), traceRepainted);
        if (flight.Paced != RunsPaced()) {
            flight.Paced = !flight.Paced;
            if (flight.Paced)
                flight.Pace.Start();
        }
        if (flight.Paced)
            flight.Pace.AwaitNextStep();
        if (Orbit.Elapsed >= flight.Estimate || Orbit.StopRequested) {
            onFailure.Release();
            EndTopFlight(false);
            return std::nullopt;
        }
        if (flight.WaitAsked) {
            const nanoseconds wait = *std::exchange(flight.WaitAsked, std::nullopt);
            onFailure.Release();
            return Pacer::WakeInterval(wait);
        }
        if (steps % StepsBetweenBurstChecks == 0 && steady_clock::now() >= burstEnd) {
            onFailure.Release();
            return milliseconds{0};
        }
    }
}

// Whatever holds the flights now: Pause, or a modal box (an error box, a question), which on
// the desktop holds the loop inside it until it is closed.
bool FlightsHeld()
{
    return Held || QApplication::activeModalWidget() != nullptr;
}

void AdvanceFlights()
{
    while (!Flights().empty()) {
        Flight &top = *Flights().back();
        // A flight above this one has ended: this one's estimate, left from before it, would
        // only overwrite the period shown.
        const bool nestedRunEnded = RunsEnded != top.EndedBefore;
        if (nestedRunEnded || Orbit.StopRequested) {
            EndTopFlight(nestedRunEnded);
            continue;
        }
        if (FlightsHeld()) {
            // The satellite and the clock stay where they are but for an altitude change.
            top.Frames.Show();
            top.WasHeld = true;
            AdvanceAfter(HeldLookInterval);
            return;
        }
        if (std::exchange(top.WasHeld, false) && top.Paced)
            top.Pace.Start();
        if (const std::optional<milliseconds> wait = AdvanceTopFlight()) {
            AdvanceAfter(*wait);
            return;
        }
    }
}

} // namespace

std::optional<FlightRecord> RunOrbit()
{
    // A new flight flies unheld, on top of any it interrupts; its first burst runs at once, in
    // the click, as the desktop's first step does. It ends later, in the loop's timer, which
    // adds its row.
    Held = false;
    Flights().push_back(std::make_unique<Flight>());
    ShowHoldButtonNow();
    AdvanceFlights();
    return std::nullopt;
}

void HoldRun(bool held)
{
    Held = held && !Flights().empty();
    ShowHoldButtonNow();
}

bool RunHeld()
{
    return Held;
}

bool RunFlies()
{
    return !Flights().empty();
}
