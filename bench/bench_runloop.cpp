// Time per step of a real run at 800 km (Form1's Start) against the least a run loop can do on
// the same kind of widget: set one pixel of an 800 x 800 QImage, update that pixel's rectangle,
// handle the pending events. Both loops run in one process, in alternating rounds, and the
// medians are compared, so that load from other processes hits both alike.
//
// usage: bench_runloop [rounds] (default 5)
// Run with QT_QPA_PLATFORM=offscreen or under an X server (xcb); bench/run_benchmarks.sh does both.
#include "OrbitModel.h"
#include "OrbitRun.h"
#include "Unit1.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr long StepsAt800Km = 24'209;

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

bool WaitUntilExposed(QWidget &widget)
{
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (widget.windowHandle() && widget.windowHandle()->isExposed())
            return true;
    }
    return false;
}

using Clock = std::chrono::steady_clock;

double MicrosecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct RunTiming {
    double microsecondsPerStep;
    long steps;
};

// One press of Start: set-up, one revolution, period shown.
RunTiming TimeRealRun(TForm1 &form)
{
    const auto start = Clock::now();
    form.Button1->click();
    const double elapsed = MicrosecondsSince(start);
    const long steps = std::lround(Orbit.Elapsed / Orbit.TimeStep);
    return {elapsed / double(steps), steps};
}

// The same number of steps on the bare widget, walking a circle about as wide as the 800 km trace.
double TimeBareLoop(ImageWidget &widget, long steps)
{
    constexpr double radius = 57;
    const auto start = Clock::now();
    for (long i = 0; i < steps; ++i) {
        const double angle = 2 * M_PI * double(i) / double(steps);
        widget.PlotPoint(400 + int(std::lround(radius * std::cos(angle))),
                         399 - int(std::lround(radius * std::sin(angle))));
        QCoreApplication::processEvents();
    }
    return MicrosecondsSince(start) / double(steps);
}

// The set-up that Start does before the first step (clearing and repainting the area), in µs.
double TimeSetUp()
{
    const auto start = Clock::now();
    InitOrbit();
    return MicrosecondsSince(start);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    TForm1 form;
    form.show();
    ImageWidget bare;
    bare.show();
    if (!WaitUntilExposed(form) || !WaitUntilExposed(bare)) {
        std::fprintf(stderr, "bench_runloop: the windows were not shown within 5 s\n");
        return 1;
    }
    // The run this measures: 800 km at the middle speed.
    WriteText(form.Edit2, QStringLiteral("800"));
    form.ScrollBar2->setValue(50);

    // A different count means the model or the run changed, and the figures are of another run.
    const long steps = StepsAt800Km;
    const auto checkedRealRun = [&form, steps] {
        const RunTiming timing = TimeRealRun(form);
        if (timing.steps != steps) {
            std::fprintf(stderr, "bench_runloop: the run took %ld steps instead of %ld\n", timing.steps, steps);
            std::exit(1);
        }
        return timing.microsecondsPerStep;
    };
    checkedRealRun();
    TimeBareLoop(bare, steps);

    // Alternate which loop goes first, so that a slow drift of the machine favours neither.
    std::vector<double> real;
    std::vector<double> bareLoop;
    std::vector<double> setUp;
    for (int round = 0; round < rounds; ++round) {
        setUp.push_back(TimeSetUp());
        if (round % 2 == 0) {
            real.push_back(checkedRealRun());
            bareLoop.push_back(TimeBareLoop(bare, steps));
        } else {
            bareLoop.push_back(TimeBareLoop(bare, steps));
            real.push_back(checkedRealRun());
        }
        std::printf("round %d: Start %.2f us/step, bare loop %.2f us/step\n", round + 1, real.back(),
                    bareLoop.back());
    }

    const double realMedian = Median(real);
    const double bareMedian = Median(bareLoop);
    std::printf("platform %s, %ld steps, median of %d rounds:\n", qPrintable(QGuiApplication::platformName()),
                steps, rounds);
    std::printf("  Start at 800 km  %8.2f us/step\n", realMedian);
    std::printf("  bare loop        %8.2f us/step\n", bareMedian);
    std::printf("  ratio            %8.3f (goal <= 1.05)\n", realMedian / bareMedian);
    const double setUpMedian = Median(setUp);
    std::printf("  of Start's time, its set-up alone: %.2f ms, %.3f us/step\n", setUpMedian / 1000,
                setUpMedian / double(steps));
    return 0;
}
