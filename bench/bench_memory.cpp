// Resident memory over the longest run the program offers: 50,000 km at the slowest speed,
// 2,664,439 steps through the real window. A run handles every pending event after each step,
// so anything that piles up per step or per event shows here as growth.
//
// The samples are taken when the run loop wakes the event dispatcher, which it does once per step.
// The area's canvas (the Earth with the marks, 2.56 MB) is made with the run's first mark inside
// the area, once; growth is measured from there as well as from the start.
#include "Figures.h"
#include "OrbitModel.h"
#include "OrbitRun.h"
#include "Unit1.h"
#include "WindowWaits.h"

#include <QAbstractEventDispatcher>
#include <QApplication>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>

namespace {

constexpr long StepsOfLongestRun = 2'664'439;
constexpr long SampleEvery = 100'000;

double ResidentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long totalPages = 0;
    long residentPages = 0;
    if (!(statm >> totalPages >> residentPages)) {
        std::fprintf(stderr, "bench_memory: cannot read the resident pages from /proc/self/statm\n");
        std::exit(1);
    }
    return double(residentPages) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Sample {
    long step;
    double megabytes;
};

long StepsSoFar()
{
    return Orbit.TimeStep > 0 ? std::lround(Orbit.Elapsed / Orbit.TimeStep) : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    WriteFiguresWithFullStop();
    // What piles up per step, without the pace a class sees: 2.7 million steps would take 222 s.
    SetRunPace(0);
    TForm1 form;
    form.show();
    if (!WaitUntilExposed(form)) {
        std::fprintf(stderr, "bench_memory: the window was not shown within 5 s\n");
        return 1;
    }
    WriteText(form.Edit2, QStringLiteral("50000"));
    form.ScrollBar2->setValue(form.ScrollBar2->minimum());
    QCoreApplication::processEvents();

    std::vector<Sample> samples{{0, ResidentMegabytes()}};
    long nextSample = SampleEvery;
    const int buildsBefore = form.PaintBox1->CanvasBuilds();
    std::optional<Sample> canvasMade;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] {
        const long step = StepsSoFar();
        if (!canvasMade && form.PaintBox1->CanvasBuilds() != buildsBefore) {
            canvasMade = Sample{step, ResidentMegabytes()};
            samples.push_back(*canvasMade);
        }
        if (step >= nextSample) {
            samples.push_back({step, ResidentMegabytes()});
            nextSample = (step / SampleEvery + 1) * SampleEvery;
        }
    });
    form.Button1->click();
    const long steps = StepsSoFar();
    samples.push_back({steps, ResidentMegabytes()});

    std::printf("platform %s, resident memory (MB) during one run of %ld steps:\n",
                qPrintable(QGuiApplication::platformName()), steps);
    for (const Sample &sample : samples)
        std::printf("  step %8ld  %8.2f\n", sample.step, sample.megabytes);
    const auto highestFrom = [&](const Sample &first) {
        return std::max_element(samples.begin(), samples.end(),
                                [&](const Sample &a, const Sample &b) {
                                    return (a.step >= first.step ? a.megabytes : 0)
                                           < (b.step >= first.step ? b.megabytes : 0);
                                })
            ->megabytes;
    };
    const Sample &start = samples.front();
    std::printf("  growth start to end %+.2f MB, start to highest %+.2f MB\n",
                samples.back().megabytes - start.megabytes, highestFrom(start) - start.megabytes);
    const Sample &steady = canvasMade ? *canvasMade : start;
    std::printf("  growth from step %ld (%s) to end %+.2f MB, to highest %+.2f MB (goal < 1 MB)\n", steady.step,
                canvasMade ? "the canvas made with the first mark" : "no canvas made during the run",
                samples.back().megabytes - steady.megabytes, highestFrom(steady) - steady.megabytes);
    if (steps != StepsOfLongestRun) {
        std::fprintf(stderr, "bench_memory: the run took %ld steps instead of %ld\n", steps, StepsOfLongestRun);
        return 1;
    }
    return 0;
}
