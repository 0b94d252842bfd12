#include "WindowFixture.h"

#include "DrawingArea.h"
#include "FakeRunClock.h"
#include "FlightFrames.h"
#include "Kepler.h"
#include "PictureCommands.h"
#include "ProcessCpuTime.h"
#include "ReadoutTexts.h"
#include "SatelliteMark.h"

#include <QAccessible>
#include <QHash>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>

using namespace std::chrono;

// What a class watches during a flight, beside the trace: the satellite's marker and its arrows,
// the flight clock, Pause and Weiter, flights without animation. Every flight here is paced on a
// clock that only the runs' own waits move, so that frames and steps come out the same on every
// machine. Run at 100 % and, as tst_flight_150, on a screen scaled to 150 %.
namespace {

constexpr int Pace = DefaultRunPace;
constexpr double Dt = 0.25;

// Steps of the 800 km flight at the start step size, and its period.
constexpr long Steps800 = 24209;
const QString Period800 = QStringLiteral("1 : 40 : 52");

// The pixel a model position maps to, worked out here without the program's own mapping.
QPoint MappedPixel(double x, double y)
{
    return {400 + int(std::nearbyint(x * 8e-6)), 399 - int(std::nearbyint(y * 8e-6))};
}

// The area as the screen shows it, in device pixels, and the device pixel at the middle of a
// logical one.
QImage AreaShown(TForm1 &window)
{
    return window.PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QPoint DevicePixel(const QPoint &logical, qreal ratio)
{
    return {int((logical.x() + 0.5) * ratio), int((logical.y() + 0.5) * ratio)};
}

// A flight from Start that holds itself, by the Pause button as a user presses it, once the
// given share of a revolution is flown; then runs the test's look at the held flight (which lets
// it go on with Weiter, or ends it).
class HeldFlight {
public:
    HeldFlight(TForm1 &window, double share, std::function<void()> look)
        : Window(window)
        , Clock(Pace)
    {
        const double holdAt = share * KeplerPeriod(OrbitRadius(window.ScrollBar1->value()));
        Clock.OnRead = [this, holdAt] {
            if (Pressed || Orbit.Elapsed < holdAt)
                return;
            Pressed = true;
            PostClick(Window.Button6);
            Poll.start(1);
        };
        // Looked at once the run holds and shows where it holds: a timer's event is handled
        // while it waits.
        QObject::connect(&Poll, &QTimer::timeout, &Window, [this, look] {
            if (!RunHeld() || !ShowsWhereItHolds())
                return;
            Poll.stop();
            HeldAt = Orbit.Elapsed;
            WasHeld = true;
            look();
        });
    }

    bool ShowsWhereItHolds() const
    {
        const auto &shown = Window.PaintBox1->ShownSatellite();
        return shown && shown->Pixel() == MappedPixel(Orbit.PosX, Orbit.PosY)
               && Window.Edit5->text().toStdString() == FormatPeriod(std::int64_t(std::floor(Orbit.Elapsed)));
    }

    void Fly() { QTest::mouseClick(Window.Button1, Qt::LeftButton); }

    TForm1 &Window;
    FakeRunClock Clock;
    QTimer Poll;
    bool Pressed = false;
    bool WasHeld = false;
    double HeldAt = 0;
};

// The picture with the mark painted over it whole, in device pixels, as the screen must show it.
QImage MarkPaintedOver(const QImage &picture, const SatelliteMark &mark, qreal ratio)
{
    QImage whole = picture.convertToFormat(QImage::Format_RGB32);
    whole.setDevicePixelRatio(1);
    QPainter painter(&whole);
    painter.scale(ratio, ratio);
    mark.Paint(painter);
    return whole;
}

// Where two pictures of the area differ round a mark by more than antialiasing does, within the
// reach of its arrows and their letters; empty where they agree.
QString DifferingPixels(const QImage &shown, const QImage &expected, const QPoint &centre, qreal ratio)
{
    // The arrow, the letter's box beyond its tip and a few pixels to spare.
    constexpr int reach = SatelliteMark::ArrowLength + 24;
    const QRect around(DevicePixel(centre - QPoint(reach, reach), ratio),
                       DevicePixel(centre + QPoint(reach, reach), ratio));
    int differing = 0;
    QPoint first;
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            if (!shown.rect().contains(x, y))
                continue;
            const QRgb a = shown.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            const int most =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            if (most > 48 && differing++ == 0)
                first = {x, y};
        }
    }
    return differing
               ? QStringLiteral("%1 pixels differ, the first at %2,%3").arg(differing).arg(first.x()).arg(first.y())
               : QString();
}

} // namespace

class TestFlight : public QObject {
    Q_OBJECT

private slots:
    void clockWhileHeld_data();
    void clockWhileHeld();
    void holdKeepsEverythingAndResumesOnPace();
    void holdSleeps();
    void commandsWhileHeld_data();
    void commandsWhileHeld();
    void holdButtonOnlyDuringRun();
    void markerDuringAndAfterFlight();
    void arrows_data();
    void arrows();
    void arrowsSwitchedWhileHeld_data();
    void arrowsSwitchedWhileHeld();
    void withoutAnimation();
    void perStepWorkBoundByFrames();
};

void TestFlight::clockWhileHeld_data()
{
    QTest::addColumn<double>("share");
    QTest::addColumn<QString>("clock");

    // Held once the share of Kepler's period is flown: 6,052.24 s at 800 km, a quarter 1,513.06 s
    // (25 min 13 s), a half 3,026.12 s (50 min 26 s). The hold comes a step or two later.
    QTest::addRow("a quarter round") << 0.25 << "0 : 25 : 13";
    QTest::addRow("half way round") << 0.5 << "0 : 50 : 26";
    QTest::addRow("at the start") << 0.0 << "0 : 0 : 0";
}

void TestFlight::clockWhileHeld()
{
    QFETCH(double, share);
    QFETCH(QString, clock);

    const auto window = OpenWindow();
    QString shown;
    HeldFlight flight(*window, share, [&] {
        shown = window->Edit5->text();
        window->Button6->click();
    });
    flight.Fly();

    QVERIFY(flight.WasHeld);
    QCOMPARE(shown, clock);
    // Whole seconds, rounded down.
    QCOMPARE(shown.toStdString(), FormatPeriod(std::int64_t(std::floor(flight.HeldAt))));
    // The run went on to its end: the clock shows the period, as the period readout does.
    QCOMPARE(window->Edit4->text(), Period800);
    QCOMPARE(window->Edit5->text(), Period800);
}

void TestFlight::holdKeepsEverythingAndResumesOnPace()
{
    const auto window = OpenWindow();
    constexpr milliseconds held{30};
    struct Seen {
        double elapsed;
        long reads;
        QImage marks;
        QImage shown;
        QString clock;
        QString caption;
    };
    QList<Seen> seen;
    int eventsHandled = 0;
    FakeRunClock *clock = nullptr;
    const auto look = [&] {
        seen << Seen{Orbit.Elapsed,      clock->Reads,          window->PaintBox1->Marks(),
                     AreaShown(*window), window->Edit5->text(), window->Button6->text()};
    };
    HeldFlight flight(*window, 0.25, [&] {
        look();
        // Time passes on the run's clock while it holds, less than the lag a pacer makes up.
        clock->Now += held;
        // Events keep coming and are handled, the slider's among them; none of them moves the run.
        QTimer::singleShot(20, window.get(), [&] {
            ++eventsHandled;
            QTest::keyClick(window->ScrollBar2, Qt::Key_Right);
            QTimer::singleShot(20, window.get(), [&] {
                ++eventsHandled;
                look();
                window->Button6->click();
            });
        });
    });
    clock = &flight.Clock;
    flight.Fly();

    QVERIFY(flight.WasHeld);
    QCOMPARE(eventsHandled, 2);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[1].elapsed, seen[0].elapsed);
    QCOMPARE(seen[1].reads, seen[0].reads);
    QVERIFY(seen[1].marks == seen[0].marks);
    QVERIFY(seen[1].shown == seen[0].shown);
    QCOMPARE(seen[1].clock, seen[0].clock);
    QCOMPARE(seen[0].caption, "Weiter");
    // Let go on, it flew the rest of its revolution at the faster step the slider set.
    QCOMPARE(window->Button6->text(), "Pause");
    QVERIFY(!window->Edit4->text().isEmpty());
    // No burst: every step before the hold and after it took its own time on the clock, and the
    // hold came on top. A pacer that made up the held time would end 30 ms early.
    const long steps = flight.Clock.Reads - 2; // the start's read and the read where the run went on
    const long before = long(std::lround(seen[0].elapsed / Dt));
    const long after = steps - before;
    const nanoseconds expected =
        nanoseconds(before * 1'000'000'000LL / Pace) + held + nanoseconds(after * 1'000'000'000LL / Pace);
    QVERIFY2(std::abs((flight.Clock.Now.time_since_epoch() - expected).count()) <= 1000,
             qPrintable(QString::number(duration_cast<microseconds>(flight.Clock.Now.time_since_epoch()).count())));
}

void TestFlight::holdSleeps()
{
    const auto window = OpenWindow();
    // Held for a second of the wall clock, the hold's real wait: asleep until an event comes, it
    // uses next to no processor time. One that polled for events would use the whole second.
    constexpr milliseconds held{1000};
    nanoseconds used{};
    HeldFlight flight(*window, 0.25, [&] {
        const nanoseconds before = ProcessCpuTime();
        QTimer::singleShot(held, window.get(), [&, before] {
            used = ProcessCpuTime() - before;
            window->Button6->click();
        });
    });
    flight.Fly();

    QVERIFY(flight.WasHeld);
    QCOMPARE(window->Edit4->text(), Period800);
    QVERIFY2(used < held / 5,
             qPrintable(QStringLiteral("%1 ms of processor time").arg(duration_cast<milliseconds>(used).count())));
}

void TestFlight::commandsWhileHeld_data()
{
    QTest::addColumn<QString>("command");
    QTest::addRow("Löschen") << "Löschen";
    QTest::addRow("INFO") << "INFO";
    QTest::addRow("Ende") << "Ende";
    QTest::addRow("altitude change") << "altitude";
    QTest::addRow("Start") << "Start";
}

void TestFlight::commandsWhileHeld()
{
    QFETCH(QString, command);

    const auto window = OpenWindow();
    bool stillHeld = false;
    std::optional<QPoint> satellite;
    HeldFlight flight(*window, 0.25, [&] {
        if (command == "Löschen")
            window->Button4->click();
        else if (command == "INFO")
            window->Button2->click();
        else if (command == "Ende")
            window->Button3->click();
        else if (command == "Start")
            window->Button1->click();
        if (command != "altitude")
            return;
        window->ScrollBar1->setValue(900);
        // The held satellite stands on the start point of its new orbit, still held, once the
        // change has been handled.
        QTimer::singleShot(5, window.get(), [&] {
            stillHeld = RunHeld();
            if (const auto &shown = window->PaintBox1->ShownSatellite())
                satellite = shown->Pixel();
            window->Button6->click();
        });
    });
    flight.Fly();

    QVERIFY(flight.WasHeld);
    // Whatever ended the flight, the marker went with it and Pause with the run.
    QVERIFY(!window->PaintBox1->ShownSatellite());
    QVERIFY(!window->Button6->isEnabled());
    QCOMPARE(window->Button6->text(), "Pause");
    QVERIFY(!RunHeld());
    QCOMPARE(window->Edit4->text(), command == "Start" || command == "altitude" ? window->Edit5->text() : "");
    if (command == "Löschen" || command == "INFO") {
        QCOMPARE(window->Edit5->text(), "");
        QCOMPARE(window->PaintBox1->Marks(), DrawingArea().Marks());
        QCOMPARE(window->Panel5->isVisible(), command == "INFO");
    } else if (command == "Ende") {
        QVERIFY(!window->isVisible());
    } else if (command == "Start") {
        // The new run flew a whole revolution from its own start.
        QCOMPARE(window->Edit4->text(), Period800);
        QCOMPARE(Orbit.Elapsed, Steps800 * Dt);
    } else {
        QVERIFY(stillHeld);
        QCOMPARE(satellite, std::optional(MappedPixel(0, OrbitRadius(900))));
        // Flown on along the new orbit, its time counted from the Start: its period, within a
        // step's swing of the estimate.
        const double period = KeplerPeriod(OrbitRadius(900));
        QVERIFY(std::abs(Orbit.Elapsed - period) < 2 * M_PI * Dt + Dt);
        QCOMPARE(window->Edit5->text(), window->Edit4->text());
    }
}

void TestFlight::holdButtonOnlyDuringRun()
{
    const auto window = OpenWindow();
    QVERIFY(!window->Button6->isEnabled());
    bool enabledDuringRun = false;
    bool reachedByTab = false;
    QString nameHeard;
    FakeRunClock clock(Pace);
    clock.OnRead = [&] {
        if (enabledDuringRun)
            return;
        enabledDuringRun = window->Button6->isEnabled();
        // Reached by Tab from the clock, pressed with Space, and named by its new caption.
        QApplication::setActiveWindow(window.get());
        window->Edit5->setFocus();
        QTest::keyClick(window->Edit5, Qt::Key_Tab);
        reachedByTab = QApplication::focusWidget() == window->Button6;
        QTest::keyClick(window->Button6, Qt::Key_Space);
        nameHeard = QAccessible::queryAccessibleInterface(window->Button6)->text(QAccessible::Name);
        QTest::keyClick(window->Button6, Qt::Key_Space);
    };
    QTest::mouseClick(window->Button1, Qt::LeftButton);

    QVERIFY(enabledDuringRun);
    QVERIFY(reachedByTab);
    QCOMPARE(nameHeard, "Weiter");
    QCOMPARE(window->Edit4->text(), Period800);
    // Disabled at the end with the focus on it: the focus goes to Start, not down the chain.
    QVERIFY(!window->Button6->isEnabled());
    QCOMPARE(QApplication::focusWidget(), window->Button1);
}

void TestFlight::markerDuringAndAfterFlight()
{
    const auto window = OpenWindow();
    const qreal ratio = window->PaintBox1->devicePixelRatioF();
    QImage during, snapshot, copied;
    QPoint pixel;
    HeldFlight flight(*window, 0.3, [&] {
        pixel = MappedPixel(Orbit.PosX, Orbit.PosY);
        during = AreaShown(*window);
        snapshot = window->PaintBox1->Snapshot().convertToFormat(QImage::Format_RGB32);
        copied = window->Pictures->OrbitPicture().convertToFormat(QImage::Format_RGB32);
        window->Button6->click();
    });
    flight.Fly();

    QVERIFY(flight.WasHeld);
    // On the screen a white disc stands over the satellite's pixel, about 9 pixels across, with
    // a dark rim that sets it off from the trace and the Earth.
    QCOMPARE(during.pixel(DevicePixel(pixel, ratio)), qRgb(255, 255, 255));
    QCOMPARE(during.pixel(DevicePixel(pixel + QPoint(3, 0), ratio)), qRgb(255, 255, 255));
    QVERIFY(qGray(during.pixel(DevicePixel(pixel + QPoint(5, 0), ratio))) < 96);
    // The picture itself holds the trace only: there the pixel is the trace's yellow, and the
    // copied picture is the same.
    QCOMPARE(snapshot.pixel(DevicePixel(pixel, ratio)), qRgb(255, 255, 0));
    QCOMPARE(copied.pixel(DevicePixel(pixel, ratio)), qRgb(255, 255, 0));

    // After the run the area shows exactly its picture: the trace and the start ring, as ever.
    QCOMPARE(window->Edit4->text(), Period800);
    QVERIFY(!window->PaintBox1->ShownSatellite());
    QCOMPARE(AreaShown(*window), window->PaintBox1->Snapshot().convertToFormat(QImage::Format_RGB32));
    QCOMPARE(AreaShown(*window).pixel(DevicePixel(pixel, ratio)), qRgb(255, 255, 0));
}

void TestFlight::arrows_data()
{
    QTest::addColumn<double>("share");
    QTest::addColumn<QPoint>("velocity"); // on the screen, y down: the way the satellite flies
    QTest::addColumn<QPoint>("pull");     // towards the Earth's centre

    constexpr int l = SatelliteMark::ArrowLength;
    // Counter-clockwise on the screen from the top.
    QTest::addRow("top") << 0.0 << QPoint(-l, 0) << QPoint(0, l);
    QTest::addRow("left") << 0.25 << QPoint(0, l) << QPoint(l, 0);
    QTest::addRow("bottom") << 0.5 << QPoint(l, 0) << QPoint(0, -l);
    QTest::addRow("right") << 0.75 << QPoint(0, -l) << QPoint(-l, 0);
}

void TestFlight::arrows()
{
    QFETCH(double, share);
    QFETCH(QPoint, velocity);
    QFETCH(QPoint, pull);

    const auto window = OpenWindow();
    QVERIFY(!window->Pictures->ArrowsAction->isChecked());
    window->Pictures->ArrowsAction->trigger();
    const qreal ratio = window->PaintBox1->devicePixelRatioF();
    std::optional<SatelliteMark> mark;
    QImage shown, picture;
    HeldFlight flight(*window, share, [&] {
        mark = window->PaintBox1->ShownSatellite();
        shown = AreaShown(*window);
        picture = window->PaintBox1->Snapshot();
        window->Button6->click();
    });
    flight.Fly();

    QVERIFY(mark && mark->HasArrows());
    // Within a few degrees: the hold comes a step or two after the point.
    QVERIFY2((mark->VelocityTip() - velocity).manhattanLength() <= 3,
             qPrintable(QString("%1,%2").arg(mark->VelocityTip().x()).arg(mark->VelocityTip().y())));
    QVERIFY((mark->PullTip() - pull).manhattanLength() <= 3);
    // Drawn on the screen, half way along each arrow, in colours that are neither the trace's
    // yellow nor the Earth's: cyan for v, red for F.
    const QRgb alongV = shown.pixel(DevicePixel(mark->Pixel() + velocity / 2, ratio));
    const QRgb alongF = shown.pixel(DevicePixel(mark->Pixel() + pull / 2, ratio));
    QVERIFY2(qBlue(alongV) > 200 && qRed(alongV) < 120, qPrintable(QColor(alongV).name()));
    QVERIFY2(qRed(alongF) > 200 && qGreen(alongF) < 150, qPrintable(QColor(alongF).name()));
    // Whole, letters included, wherever the arrows point: the screen shows every pixel the mark
    // paints over the held picture when it is painted there with nothing cut away.
    const QString cut = DifferingPixels(shown, MarkPaintedOver(picture, *mark, ratio), mark->Pixel(), ratio);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    // Gone with the marker, and kept for the next flight.
    QVERIFY(!window->PaintBox1->ShownSatellite());
    QVERIFY(window->Pictures->ArrowsAction->isChecked());
    QCOMPARE(AreaShown(*window), window->PaintBox1->Snapshot().convertToFormat(QImage::Format_RGB32));
}

void TestFlight::arrowsSwitchedWhileHeld_data()
{
    QTest::addColumn<bool>("before");

    QTest::addRow("switched on") << false;
    QTest::addRow("switched off") << true;
}

void TestFlight::arrowsSwitchedWhileHeld()
{
    QFETCH(bool, before);

    const auto window = OpenWindow();
    window->Pictures->ArrowsAction->setChecked(before);
    const qreal ratio = window->PaintBox1->devicePixelRatioF();
    std::optional<SatelliteMark> mark;
    QImage shown, picture;
    double elapsed = -1;
    QPointF velocity; // on the screen, y down
    HeldFlight flight(*window, 0.3, [&] {
        // Switched from the area's menu while the flight stands still, and looked at once the
        // window has handled what that asked for.
        window->Pictures->ArrowsAction->trigger();
        QTimer::singleShot(20, window.get(), [&] {
            mark = window->PaintBox1->ShownSatellite();
            shown = AreaShown(*window);
            picture = window->PaintBox1->Snapshot().convertToFormat(QImage::Format_RGB32);
            elapsed = Orbit.Elapsed;
            velocity = QPointF(Orbit.VelX, -Orbit.VelY);
            window->Button6->click();
        });
    });
    flight.Fly();
    window->Pictures->ArrowsAction->setChecked(false);

    QVERIFY(flight.WasHeld);
    // Still held where it stood, and shown at once as the menu now says, not at the next step.
    QCOMPARE(elapsed, flight.HeldAt);
    QVERIFY(mark);
    QCOMPARE(mark->HasArrows(), !before);
    const QPoint halfWay =
        mark->Pixel()
        + (velocity / std::hypot(velocity.x(), velocity.y()) * (SatelliteMark::ArrowLength / 2.0)).toPoint();
    const QRgb alongV = shown.pixel(DevicePixel(halfWay, ratio));
    if (before)
        QCOMPARE(QColor(alongV).name(), QColor(picture.pixel(DevicePixel(halfWay, ratio))).name());
    else
        QVERIFY2(qBlue(alongV) > 200 && qRed(alongV) < 120, qPrintable(QColor(alongV).name()));
    const QString differing = DifferingPixels(shown, MarkPaintedOver(picture, *mark, ratio), mark->Pixel(), ratio);
    QVERIFY2(differing.isEmpty(), qPrintable(differing));
}

void TestFlight::withoutAnimation()
{
    const auto window = OpenWindow();
    FakeRunClock clock(Pace);
    QVERIFY(!window->Pictures->WithoutAnimationAction->isChecked());
    window->Pictures->WithoutAnimationAction->trigger();
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    // As fast as the machine allows: the pace's clock never read, no time waited.
    QCOMPARE(clock.Reads, 0L);
    QCOMPARE(clock.Now.time_since_epoch().count(), 0);
    QCOMPARE(window->Edit4->text(), Period800);
    QCOMPARE(Orbit.Elapsed, Steps800 * Dt);

    // Unchecked during a flight, the rest of it is paced again, from there.
    long readsAtUncheck = -1;
    int stepsFlown = 0;
    window->Pictures->WithoutAnimationAction->setChecked(true);
    const auto marks = window->PaintBox1->Marks();
    QTimer::singleShot(0, window.get(), [&] {
        readsAtUncheck = clock.Reads;
        window->Pictures->WithoutAnimationAction->setChecked(false);
        stepsFlown = int(std::lround(Orbit.Elapsed / Dt));
    });
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    QCOMPARE(readsAtUncheck, 0L);
    QCOMPARE(window->Edit4->text(), Period800);
    // One read where the pace began, one after each step from the one it was unchecked in.
    QCOMPARE(clock.Reads, 1 + Steps800 - (stepsFlown - 1));
    QCOMPARE(window->PaintBox1->Marks(), marks);
    window->Pictures->WithoutAnimationAction->setChecked(false);
}

// Counts what the window does during a flight that costs the window system work: repaints of
// each control, text written into a field, timers that fire.
class WorkCounter : public QObject {
public:
    explicit WorkCounter(TForm1 &window)
        : Area(window.PaintBox1)
    {
        QCoreApplication::instance()->installEventFilter(this);
        for (QLineEdit *edit : window.findChildren<QLineEdit *>())
            connect(edit, &QLineEdit::textChanged, this, [this] { ++TextWrites; });
    }

    int AreaPaints = 0;
    // The most repaints any other control had.
    int MostPaints = 0;
    int TextWrites = 0;
    int TimerEvents = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            if (watched == Area)
                ++AreaPaints;
            else
                MostPaints = std::max(MostPaints, ++Paints[watched]);
        } else if (event->type() == QEvent::Timer)
            ++TimerEvents;
        return QObject::eventFilter(watched, event);
    }

private:
    QObject *Area;
    QHash<QObject *, int> Paints;
};

void TestFlight::perStepWorkBoundByFrames()
{
    const auto window = OpenWindow();
    window->Pictures->ArrowsAction->setChecked(true);
    FakeRunClock clock(Pace);
    const int movesBefore = window->PaintBox1->SatelliteMoveCount();
    const WorkCounter work(*window);
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    window->Pictures->ArrowsAction->setChecked(false);

    QCOMPARE(window->Edit4->text(), Period800);
    QCOMPARE(Orbit.Elapsed, Steps800 * Dt);
    // The frames of the flight on its own clock: about 121 at 60 a second, against 24,209 steps.
    const auto flight = clock.Now.time_since_epoch();
    const long frames = long(flight / FlightFrames::FrameTime()) + 1;
    QVERIFY(frames < Steps800 / 100);
    // The trace asks for a repaint where a step lands on a new pixel: the yellow pixels, fixed
    // by the orbit, each once.
    const QImage marks = window->PaintBox1->Marks();
    long tracePixels = 0;
    for (int row = 0; row < marks.height(); ++row)
        for (int column = 0; column < marks.width(); ++column)
            tracePixels += marks.pixel(column, row) == qRgb(255, 255, 0);

    // A few beyond the frames: the speed written at Start, the period and the clock at the end,
    // Pause enabled and disabled, the start ring.
    constexpr int fewMore = 8;
    const QString counts =
        QStringLiteral("frames %1, trace pixels %2: texts %3, area paints %4, most paints of another control %5, "
                       "marker moves %6, timers %7")
            .arg(frames)
            .arg(tracePixels)
            .arg(work.TextWrites)
            .arg(work.AreaPaints)
            .arg(work.MostPaints)
            .arg(window->PaintBox1->SatelliteMoveCount() - movesBefore)
            .arg(work.TimerEvents);
    QVERIFY2(work.TextWrites <= frames + fewMore, qPrintable(counts));
    QVERIFY2(window->PaintBox1->SatelliteMoveCount() - movesBefore <= frames + fewMore, qPrintable(counts));
    QVERIFY2(work.MostPaints <= frames + fewMore, qPrintable(counts));
    QVERIFY2(work.AreaPaints <= frames + tracePixels + fewMore, qPrintable(counts));
    QVERIFY2(work.TimerEvents <= fewMore, qPrintable(counts));
    qInfo().noquote() << counts;
}

QTEST_MAIN(TestFlight)
#include "tst_flight.moc"
