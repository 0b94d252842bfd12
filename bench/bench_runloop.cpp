// Time per step of a real run at 800 km (Form1's Start) against the least a run loop can do on
// the same kind of widget: set one pixel of an 800 x 800 QImage, update that pixel's rectangle,
// handle the pending events. The loops run in one process, taking turns round after round, and
// the medians are compared, so that load from other processes hits them alike.
//
// The bare loop runs three times: on a window of its own along a circle that visits each pixel
// about once, on a widget nested as deep as the drawing area is (in a scroll area's client
// widget), which tells how much of the difference is only the widget's place in the window, and
// along the real 800 km path, which visits each pixel about 70 times in a row. The real run asks
// for a repaint only where a step changes a pixel; the bare loops ask at every step.
//
// usage: bench_runloop [rounds] (default 5)
// Run with QT_QPA_PLATFORM=offscreen or under an X server (xcb); bench/run_benchmarks.sh does both.
//
// usage: bench_runloop --start-only [rounds]
// Start at 800 km alone, for comparing the same run at several scales (QT_SCALE_FACTOR).
//
// usage: bench_runloop --maximized [rounds]
// Start alone, with the window maximised as the program shows it, so that the figures compare
// window systems (native Wayland, XWayland, X11) as a user meets them; it needs a window manager
// or compositor that maximises. Besides the step's cost it gives the time of a whole run at
// 800 km and at 35,786 km.
#include "DrawingArea.h"
#include "Figures.h"
#include "OrbitModel.h"
#include "OrbitRun.h"
#include "Unit1.h"
#include "WindowSystem.h"
#include "WindowWaits.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPoint>
#include <QScrollArea>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include <time.h>

namespace {

constexpr long StepsAt800Km = 24'209;
constexpr long StepsAt35786Km = 344'655;

// A widget that shows a QImage and repaints only the rectangle it is asked to.
class ImageWidget : public QWidget {
public:
    explicit ImageWidget(QWidget *parent = nullptr)
        : QWidget(parent)
        , Image(Side, Side, QImage::Format_RGB32)
    {
        Image.fill(Qt::black);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(Side, Side);
    }

    void PlotPoint(int x, int y)
    {
        Image.setPixel(x, y, qRgb(255, 255, 0));
        update(x, y, 1, 1);
    }

    static constexpr int Side = 800;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.drawImage(event->rect(), Image, event->rect());
    }

private:
    QImage Image;
};

// A window laid out like the main window around its drawing area: scroll area, viewport, client.
class NestedImageWindow : public QWidget {
public:
    explicit NestedImageWindow(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        resize(1126, 987);
        auto *scrollArea = new QScrollArea(this);
        scrollArea->setGeometry(rect());
        auto *client = new QWidget;
        client->setFixedSize(1110, 970);
        Image = new ImageWidget(client);
        Image->move(8, 8);
        scrollArea->setWidget(client);
    }

    ImageWidget *Image;
};

using Clock = std::chrono::steady_clock;

// Wall time tells what a user waits; this thread's CPU time tells the same apart from the load
// that other processes put on the machine.
struct Stopwatch {
    Clock::time_point wallStart = Clock::now();
    std::int64_t cpuStart = ThreadCpuNanoseconds();

    static std::int64_t ThreadCpuNanoseconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }
};

struct Timing {
    double wallPerStep; // µs
    double cpuPerStep;  // µs
    long steps;
};

Timing Stop(const Stopwatch &watch, long steps)
{
    const double wall = std::chrono::duration<double, std::micro>(Clock::now() - watch.wallStart).count();
    const double cpu = double(Stopwatch::ThreadCpuNanoseconds() - watch.cpuStart) / 1000.0;
    return {wall / double(steps), cpu / double(steps), steps};
}

// One press of Start: set-up, one revolution, period shown.
Timing TimeRealRun(TForm1 &form)
{
    const Stopwatch watch;
    form.Button1->click();
    return Stop(watch, std::lround(Orbit.Elapsed / Orbit.TimeStep));
}

// A different count means the model or the run changed, and the figures are of another run.
Timing Checked(const Timing &timing, long steps)
{
    if (timing.steps != steps) {
        std::fprintf(stderr, "bench_runloop: the run took %ld steps instead of %ld\n", timing.steps, steps);
        std::exit(1);
    }
    return timing;
}

// A circle about as wide as the 800 km trace, one point a step, worked out before the clock runs.
std::vector<QPoint> CirclePath(long steps)
{
    constexpr double radius = 57;
    std::vector<QPoint> path;
    path.reserve(std::size_t(steps));
    for (long i = 0; i < steps; ++i) {
        const double angle = 2 * M_PI * double(i) / double(steps);
        path.emplace_back(400 + int(std::lround(radius * std::cos(angle))),
                          399 - int(std::lround(radius * std::sin(angle))));
    }
    return path;
}

// The pixels the real run at 800 km and the middle speed visits, one a step.
std::vector<QPoint> PathOf800KmRun()
{
    SetUpOrbit(800);
    Orbit.Elapsed = 0;
    std::vector<QPoint> path;
    double estimate = 0;
    do {
        estimate = OrbitStep(0.25);
        path.emplace_back(int(MetresToPixelX(Orbit.PosX)), int(MetresToPixelY(Orbit.PosY)));
    } while (!(Orbit.Elapsed >= estimate));
    return path;
}

Timing TimeBareLoop(ImageWidget &widget, const std::vector<QPoint> &path)
{
    const Stopwatch watch;
    for (const QPoint &point : path) {
        widget.PlotPoint(point.x(), point.y());
        QCoreApplication::processEvents();
    }
    return Stop(watch, long(path.size()));
}

// The set-up that Start does before the first step (clearing and repainting the area), in µs.
double TimeSetUp()
{
    const Stopwatch watch;
    InitOrbit();
    return Stop(watch, 1).wallPerStep;
}

template <typename T, typename Figure>
double Median(const std::vector<T> &samples, Figure figure)
{
    std::vector<double> values;
    for (const T &sample : samples)
        values.push_back(figure(sample));
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool WaitUntilMaximized(QWidget &widget)
{
    // Maximised means larger than the designed 1126 x 987, whatever the screen's size.
    const auto ready = [&widget] {
        return widget.windowHandle() && widget.windowHandle()->isExposed() && widget.isMaximized()
               && widget.width() > 1126;
    };
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!ready())
            continue;
        // Ready, and still so once the window manager's last configure events have landed.
        const QDeadlineTimer settle(500);
        while (!settle.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (ready())
            return true;
    }
    return false;
}

// Counts the times the window stops being exposed. Qt paints nothing then: on Wayland it does so
// when the compositor leaves a frame unanswered for too long (QT_WAYLAND_FRAME_CALLBACK_TIMEOUT,
// 100 ms by default), and a run would then "finish" with a false figure.
class ExposureWatch : public QObject {
public:
    explicit ExposureWatch(QWindow *window)
        : Window(window)
    {
        Window->installEventFilter(this);
    }

    int Unexposed = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && !Window->isExposed())
            ++Unexposed;
        return QObject::eventFilter(watched, event);
    }

private:
    QWindow *Window;
};

// One run at the given altitude in the shown window, or nothing when the window was not exposed
// all along.
std::optional<Timing> TimeExposedRun(TForm1 &form, ExposureWatch &exposure, const char *altitudeKm, long steps)
{
    WriteText(form.Edit2, QString::fromLatin1(altitudeKm));
    exposure.Unexposed = 0;
    const Timing timing = Checked(TimeRealRun(form), steps);
    if (exposure.Unexposed == 0 && form.windowHandle()->isExposed())
        return timing;
    std::printf("a run at %s km: the window was not exposed all along (%.2f us/step): discarded\n", altitudeKm,
                timing.wallPerStep);
    WaitUntilMaximized(form);
    return std::nullopt;
}

int MaximizedMain(int rounds)
{
    TForm1 form;
    form.showMaximized();
    if (!WaitUntilMaximized(form)) {
        std::fprintf(stderr,
                     "bench_runloop: the window was not shown maximised and exposed within 10 s (%d x %d, %s, %s); "
                     "is there a window manager?\n",
                     form.width(), form.height(), form.isMaximized() ? "maximised" : "not maximised",
                     form.windowHandle()->isExposed() ? "exposed" : "not exposed");
        return 1;
    }
    form.ScrollBar2->setValue(50);
    ExposureWatch exposure(form.windowHandle());

    // The first round warms up and is left out; so is any run during which the window was not exposed.
    std::vector<Timing> near, geostationary;
    for (int round = 0, discarded = 0; int(near.size()) < rounds; ++round) {
        const std::optional<Timing> nearRun = TimeExposedRun(form, exposure, "800", StepsAt800Km);
        const std::optional<Timing> farRun = TimeExposedRun(form, exposure, "35786", StepsAt35786Km);
        if (!nearRun || !farRun) {
            if (++discarded > rounds) {
                std::fprintf(stderr, "bench_runloop: the window kept losing its exposure; no true figure\n");
                return 1;
            }
        } else if (round > 0) {
            near.push_back(*nearRun);
            geostationary.push_back(*farRun);
            std::printf("round %zu: %.2f us/step at 800 km, %.2f at 35,786 km\n", near.size(), nearRun->wallPerStep,
                        farRun->wallPerStep);
        }
    }
    const double wall = Median(near, [](const Timing &timing) { return timing.wallPerStep; });
    const double cpu = Median(near, [](const Timing &timing) { return timing.cpuPerStep; });
    const double farWall = Median(geostationary, [](const Timing &timing) { return timing.wallPerStep; });
    const double nearSeconds = wall * double(StepsAt800Km) / 1e6;
    const double farSeconds = farWall * double(StepsAt35786Km) / 1e6;
    std::printf("platform %s, window %d x %d (maximised), Start at the middle speed, median of %d rounds:\n",
                qPrintable(QGuiApplication::platformName()), form.width(), form.height(), rounds);
    std::printf("  800 km: %.2f us/step (CPU of this thread %.2f)\n", wall, cpu);
    std::printf("  run at 800 km (%ld steps): %.2f s; at 35,786 km (%ld steps): %.1f s\n", StepsAt800Km, nearSeconds,
                StepsAt35786Km, farSeconds);
    // One line that bench/run_benchmarks.sh gathers into its table of window systems.
    std::printf("summary: %.1f %.1f %.2f %.1f\n", wall, cpu, nearSeconds, farSeconds);
    return 0;
}

// Start at 800 km alone, round after round: the figure to compare across scales.
int StartOnlyMain(int rounds)
{
    TForm1 form;
    form.show();
    if (!WaitUntilExposed(form)) {
        std::fprintf(stderr, "bench_runloop: the window was not shown within 5 s\n");
        return 1;
    }
    WriteText(form.Edit2, QStringLiteral("800"));
    form.ScrollBar2->setValue(50);
    TimeRealRun(form);
    std::vector<Timing> timings;
    for (int round = 0; round < rounds; ++round)
        timings.push_back(Checked(TimeRealRun(form), StepsAt800Km));
    const double wall = Median(timings, [](const Timing &timing) { return timing.wallPerStep; });
    const double cpu = Median(timings, [](const Timing &timing) { return timing.cpuPerStep; });
    std::printf("platform %s, device pixel ratio %.2f, Start at 800 km, median of %d rounds: %.2f us/step "
                "(CPU of this thread %.2f)\n",
                qPrintable(QGuiApplication::platformName()), form.devicePixelRatioF(), rounds, wall, cpu);
    std::printf("summary: %.2f %.2f\n", wall, cpu);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // On Wayland with the buffers the program itself starts with.
    LeaveOutGraphicsBuffersOnWayland(argc, argv);
    QApplication application(argc, argv);
    WriteFiguresWithFullStop();
    // The cost of a step itself, without the pace a class sees.
    SetRunPace(0);
    if (argc > 1 && std::strcmp(argv[1], "--maximized") == 0)
        return MaximizedMain(argc > 2 ? std::max(1, std::atoi(argv[2])) : 5);
    if (argc > 1 && std::strcmp(argv[1], "--start-only") == 0)
        return StartOnlyMain(argc > 2 ? std::max(1, std::atoi(argv[2])) : 5);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    TForm1 form;
    form.show();
    ImageWidget bare;
    bare.show();
    NestedImageWindow nested;
    nested.show();
    if (!WaitUntilExposed(form) || !WaitUntilExposed(bare) || !WaitUntilExposed(nested)) {
        std::fprintf(stderr, "bench_runloop: the windows were not shown within 5 s\n");
        return 1;
    }
    // The run this measures: 800 km at the middle speed.
    WriteText(form.Edit2, QStringLiteral("800"));
    form.ScrollBar2->setValue(50);

    const std::vector<QPoint> path = CirclePath(StepsAt800Km);
    const std::vector<QPoint> realPath = PathOf800KmRun();
    if (long(realPath.size()) != StepsAt800Km) {
        std::fprintf(stderr, "bench_runloop: the model took %zu steps at 800 km instead of %ld\n", realPath.size(),
                     StepsAt800Km);
        return 1;
    }
    struct Loop {
        const char *name;
        std::function<Timing()> run;
        std::vector<Timing> timings;
    };
    std::vector<Loop> loops{
        {"Start at 800 km", [&form] { return Checked(TimeRealRun(form), StepsAt800Km); }, {}},
        {"bare loop", [&bare, &path] { return TimeBareLoop(bare, path); }, {}},
        {"bare loop, nested widget", [&nested, &path] { return TimeBareLoop(*nested.Image, path); }, {}},
        {"bare loop, 800 km path", [&bare, &realPath] { return TimeBareLoop(bare, realPath); }, {}},
    };
    for (Loop &loop : loops)
        loop.run();

    std::vector<double> setUp;
    for (int round = 0; round < rounds; ++round) {
        setUp.push_back(TimeSetUp());
        // Rotate which loop goes first, so that a slow drift of the machine favours none.
        std::printf("round %d:", round + 1);
        for (std::size_t i = 0; i < loops.size(); ++i) {
            Loop &loop = loops[(i + std::size_t(round)) % loops.size()];
            loop.timings.push_back(loop.run());
        }
        for (const Loop &loop : loops)
            std::printf("  %s %.2f", loop.name, loop.timings.back().wallPerStep);
        std::printf(" us/step\n");
    }

    const auto wall = [](const Timing &timing) { return timing.wallPerStep; };
    const auto cpu = [](const Timing &timing) { return timing.cpuPerStep; };
    const double realWall = Median(loops[0].timings, wall);
    const double realCpu = Median(loops[0].timings, cpu);
    std::printf("platform %s, %ld steps, median of %d rounds; us/step and Start's time divided by it\n",
                qPrintable(QGuiApplication::platformName()), StepsAt800Km, rounds);
    std::printf("  %-26s %10s %8s %12s %8s\n", "", "wall", "ratio", "CPU (thread)", "ratio");
    for (const Loop &loop : loops) {
        const double loopWall = Median(loop.timings, wall);
        const double loopCpu = Median(loop.timings, cpu);
        std::printf("  %-26s %10.2f %8.3f %12.2f %8.3f\n", loop.name, loopWall, realWall / loopWall, loopCpu,
                    realCpu / loopCpu);
    }
    std::printf("  (goal: ratio <= 1.05 against the bare loop)\n");
    const double setUpMedian = Median(setUp, [](double microseconds) { return microseconds; });
    std::printf("  of Start's time, its set-up alone: %.2f ms, %.3f us/step\n", setUpMedian / 1000,
                setUpMedian / double(StepsAt800Km));
    return 0;
}
