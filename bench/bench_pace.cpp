// How closely a paced flight keeps its pace in the real window, and what the pace costs: Start at
// 800 km and at 35,786 km, at the step slider's start position, taking turns round after round.
//
// For each flight: its wall time (click to period) against steps ÷ pace, the process's CPU time
// during it as a share of one core, the longest time between two steps, and the 99th percentile of
// the steps that fall into one 60 Hz frame (a burst shows there as a frame with far more than
// pace ÷ 60 steps). The step times come from the run's own clock, which a paced run reads once
// after every step.
//
// The flights show the satellite's marker with its arrows and the flight clock, as a class with
// the arrows switched on sees them. After the rounds, one flight at 800 km is held with Pause for
// two seconds: the process's CPU time while it holds, as a share of one core.
//
// usage: bench_pace [rounds] [--without-arrows] (default 3 rounds), after one flight at 800 km that
// warms up and is left out; --without-arrows flies with the marker and the clock alone, which
// tells what the arrows cost.
// Needs a window manager or compositor that maximises the window, as the program shows it;
// bench/run_benchmarks.sh runs it on each window system and at 150 %.
#include "Figures.h"
#include "OrbitModel.h"
#include "OrbitRun.h"
#include "PictureCommands.h"
#include "Unit1.h"
#include "WindowSystem.h"
#include "WindowWaits.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Pace = DefaultRunPace;
constexpr auto Frame = std::chrono::nanoseconds(1'000'000'000 / 60);

struct Flight {
    const char *altitudeKm;
    long steps;
};

constexpr Flight Flights[] = {{"800", 24'209}, {"35786", 344'655}};

struct Figures {
    double wallRatio;       // wall time ÷ (steps ÷ pace)
    double cpuShare;        // process CPU ÷ wall time
    double longestGapMs;    // between two steps
    double framePercentile; // 99th percentile of steps in a 60 Hz frame
    // Where a flight's time beyond its steps goes, in ms: Start's set-up before the first step, the
    // first step (which repaints the cleared area), and what follows the last step (the period shown).
    double setUpMs, firstStepMs, afterLastStepMs;
};

std::int64_t ProcessCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Every reading of the run's clock: the run's start, then one after each step.
std::vector<Clock::time_point> StepTimes;

double Percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

Figures Fly(TForm1 &form, const Flight &flight)
{
    WriteText(form.Edit2, QString::fromLatin1(flight.altitudeKm));
    StepTimes.clear();
    StepTimes.reserve(std::size_t(flight.steps) + 1);
    const std::int64_t cpuStart = ProcessCpuNanoseconds();
    const Clock::time_point wallStart = Clock::now();
    form.Button1->click();
    const Clock::time_point wallEnd = Clock::now();
    const double wall = std::chrono::duration<double>(wallEnd - wallStart).count();
    const double cpu = double(ProcessCpuNanoseconds() - cpuStart) / 1e9;

    const long steps = std::lround(Orbit.Elapsed / Orbit.TimeStep);
    if (steps != flight.steps || long(StepTimes.size()) != steps + 1) {
        std::fprintf(stderr, "bench_pace: the flight at %s km took %ld steps (%zu clock readings) instead of %ld\n",
                     flight.altitudeKm, steps, StepTimes.size(), flight.steps);
        std::exit(1);
    }
    Clock::duration longestGap{};
    std::vector<double> perFrame(std::size_t((StepTimes.back() - StepTimes.front()) / Frame) + 1);
    for (std::size_t i = 1; i < StepTimes.size(); ++i) {
        // Between two steps: the first one's time also holds the set-up's repaint of the area.
        if (i > 1)
            longestGap = std::max(longestGap, StepTimes[i] - StepTimes[i - 1]);
        perFrame[std::size_t((StepTimes[i] - StepTimes.front()) / Frame)] += 1;
    }
    const auto ms = [](Clock::duration time) { return std::chrono::duration<double, std::milli>(time).count(); };
    return {wall / (double(steps) / Pace),
            cpu / wall,
            ms(longestGap),
            Percentile(perFrame, 0.99),
            ms(StepTimes[0] - wallStart),
            ms(StepTimes[1] - StepTimes[0]),
            ms(wallEnd - StepTimes.back())};
}

// Holds a flight at 800 km once it has flown a tenth of its steps, for two seconds after a
// moment to settle, and returns the CPU share of one core over those two seconds.
double HeldCpuShare(TForm1 &form)
{
    WriteText(form.Edit2, QStringLiteral("800"));
    StepTimes.clear();
    StepTimes.reserve(std::size_t(Flights[0].steps) + 1);
    double share = -1;
    QTimer hold;
    hold.setInterval(1);
    QObject::connect(&hold, &QTimer::timeout, &form, [&] {
        if (StepTimes.size() < std::size_t(Flights[0].steps / 10))
            return;
        hold.stop();
        HoldRun(true);
        QTimer::singleShot(200, &form, [&] {
            const std::int64_t cpuStart = ProcessCpuNanoseconds();
            const Clock::time_point wallStart = Clock::now();
            QTimer::singleShot(2000, &form, [&, cpuStart, wallStart] {
                const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
                share = double(ProcessCpuNanoseconds() - cpuStart) / 1e9 / wall;
                HoldRun(false);
            });
        });
    });
    hold.start();
    form.Button1->click();
    return share;
}

template <typename Figure>
double Median(const std::vector<Figures> &samples, Figure figure)
{
    std::vector<double> values;
    for (const Figures &sample : samples)
        values.push_back(figure(sample));
    return Percentile(values, 0.5);
}

} // namespace

int main(int argc, char *argv[])
{
    LeaveOutGraphicsBuffersOnWayland(argc, argv);
    QApplication application(argc, argv);
    WriteFiguresWithFullStop();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const bool arrows = !(argc > 2 && std::strcmp(argv[2], "--without-arrows") == 0);

    SetRunPace(Pace);
    SetRunClock([] { return StepTimes.emplace_back(Clock::now()); });
    TForm1 form;
    form.showMaximized();
    if (!WaitUntilExposed(form)) {
        std::fprintf(stderr, "bench_pace: the window was not shown within 5 s\n");
        return 1;
    }
    form.ScrollBar2->setValue(50);
    form.Pictures->ArrowsAction->setChecked(arrows);

    // The program's first Start lays out and paints what it never has before, slower than any
    // later one: a warm-up flight, left out, so that the rounds tell the pace of the flights a
    // class watches.
    Fly(form, Flights[0]);
    std::vector<Figures> results[std::size(Flights)];
    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d:", round);
        for (std::size_t i = 0; i < std::size(Flights); ++i) {
            const Figures figures = Fly(form, Flights[i]);
            results[i].push_back(figures);
            std::printf("  %s km %.3f (CPU %.1f %%, gap %.1f ms, %.0f steps/frame; set-up %.1f, first step %.1f, "
                        "period %.1f ms)",
                        Flights[i].altitudeKm, figures.wallRatio, 100 * figures.cpuShare, figures.longestGapMs,
                        figures.framePercentile, figures.setUpMs, figures.firstStepMs, figures.afterLastStepMs);
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    std::printf("platform %s, window %d x %d, device pixel ratio %.2f, %d steps a second, arrows %s, median of %d "
                "rounds:\n",
                qPrintable(QGuiApplication::platformName()), form.width(), form.height(), form.devicePixelRatioF(),
                Pace, arrows ? "on" : "off", rounds);
    std::printf("  %-10s %12s %8s %14s %20s\n", "", "wall ratio", "CPU", "longest gap", "99 % steps/frame");
    for (std::size_t i = 0; i < std::size(Flights); ++i) {
        const auto &samples = results[i];
        std::printf("  %-10s %12.3f %7.1f%% %11.1f ms %20.0f\n", (std::string(Flights[i].altitudeKm) + " km").c_str(),
                    Median(samples, [](const Figures &f) { return f.wallRatio; }),
                    100 * Median(samples, [](const Figures &f) { return f.cpuShare; }),
                    Median(samples, [](const Figures &f) { return f.longestGapMs; }),
                    Median(samples, [](const Figures &f) { return f.framePercentile; }));
    }
    std::printf("  (goals: wall ratio <= 1.03; CPU <= 15 %% on X11 and XWayland, <= 30 %% on native Wayland; "
                "longest gap <= 20 ms; <= %.0f steps a frame)\n",
                1.25 * Pace / 60);
    const double held = HeldCpuShare(form);
    if (held < 0) {
        std::fprintf(stderr, "bench_pace: the flight was never held\n");
        return 1;
    }
    std::printf("  held with Pause for 2 s: CPU %.2f %% of a core (goal: <= 1 %%)\n", 100 * held);
    // One line per flight that bench/run_benchmarks.sh gathers into its table.
    for (std::size_t i = 0; i < std::size(Flights); ++i) {
        const auto &samples = results[i];
        std::printf("summary %s: %.3f %.1f %.1f %.0f\n", Flights[i].altitudeKm,
                    Median(samples, [](const Figures &f) { return f.wallRatio; }),
                    100 * Median(samples, [](const Figures &f) { return f.cpuShare; }),
                    Median(samples, [](const Figures &f) { return f.longestGapMs; }),
                    Median(samples, [](const Figures &f) { return f.framePercentile; }));
    }
    return 0;
}
