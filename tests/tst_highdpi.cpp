#include "WindowFixture.h"

#include "DrawingArea.h"
#include "PictureCommands.h"

#include <QBackingStore>
#include <QScreen>

#include <cmath>
#include <cstdlib>
#include <numbers>

// The window on screens scaled to 100, 125, 150, 175 and 200 %, as a desktop's scaling sets
// them: the offscreen platform gets five screens (tests/highdpi_screens.json), and Qt scales each
// by its own factor. The Earth comes from the sharp picture wherever the screen has more pixels;
// marks keep their logical places and cover whole device pixels.
namespace {

constexpr QRgb Yellow = qRgb(255, 255, 0);

QImage SourcePicture(const char *fileName)
{
    QImage picture(QStringLiteral(KREISBAHNEN_RESOURCES_DIR "/") + QString::fromLatin1(fileName));
    // Compared pixel for pixel: the ratio Qt reads from an "@2x" name does not matter here.
    picture.setDevicePixelRatio(1);
    return picture.convertToFormat(QImage::Format_RGB32);
}

QScreen *ScreenAt(qreal ratio)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->devicePixelRatio() == ratio)
            return screen;
    }
    qFatal("no screen with the device pixel ratio %g", ratio);
}

std::unique_ptr<TForm1> OpenWindowAt(qreal ratio)
{
    QScreen *screen = ScreenAt(ratio);
    UnexpectedBoxGuard::Install();
    SetRunPace(0);
    Orbit = OrbitState{};
    auto window = std::make_unique<TForm1>();
    window->setScreen(screen);
    window->move(screen->geometry().topLeft() + QPoint(20, 20));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("the main window was never exposed");
    return window;
}

// The drawing area as the window last handed it to the window system, in device pixels: what
// the screen shows, partial repaints included.
QImage AreaOnScreen(TForm1 &window)
{
    QPaintDevice *device = window.backingStore()->paintDevice();
    if (device->devType() != QInternal::Image)
        qFatal("the offscreen platform's backing store is no longer an image");
    const qreal ratio = window.devicePixelRatioF();
    const QPoint origin = window.PaintBox1->mapTo(&window, QPoint(0, 0)) * ratio;
    const int side = qRound(DrawingArea::Side * ratio);
    QImage area = static_cast<QImage *>(device)->copy(QRect(origin, QSize(side, side)));
    area.setDevicePixelRatio(1);
    return area.convertToFormat(QImage::Format_RGB32);
}

// How much the picture changes from pixel to pixel inside a rectangle: what blurring lowers.
qint64 Detail(const QImage &image, const QRect &inside)
{
    qint64 sum = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x < inside.right(); ++x) {
            const QRgb a = image.pixel(x, y), b = image.pixel(x + 1, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    }
    return sum;
}

// The first device pixel of an image that is not the colour wanted there, described; empty where
// every pixel is.
template <typename Wanted>
QString FirstWrongPixel(const QImage &image, Wanted wanted)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (const QRgb want = wanted(x, y); image.pixel(x, y) != want)
                return QStringLiteral("device pixel (%1, %2) is #%3, expected #%4")
                    .arg(x)
                    .arg(y)
                    .arg(image.pixel(x, y) & 0xffffff, 6, 16, QLatin1Char('0'))
                    .arg(want & 0xffffff, 6, 16, QLatin1Char('0'));
        }
    }
    return {};
}

// The start marker and the trace of one orbit at 800 km, a point every quarter of a degree;
// among them logical pixel (343, 399).
void DrawTrace(DrawingArea *area)
{
    constexpr double radius = 7178000.0;
    area->DrawStartMarker(0.0, radius);
    for (int step = 0; step < 360 * 4; ++step) {
        const double angle = step * std::numbers::pi / 720.0;
        area->PlotTracePoint(radius * std::cos(angle), radius * std::sin(angle));
    }
}

// Counts the area's paints and ends the run in progress after the given number of them.
class RunStopper : public QObject {
public:
    RunStopper(QWidget *area, int paints)
        : Limit(paints)
    {
        area->installEventFilter(this);
    }

    int Paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && ++Paints == Limit)
            Orbit.StopRequested = true;
        return QObject::eventFilter(watched, event);
    }

private:
    int Limit;
};

} // namespace

class TestHighDpi : public QObject {
    Q_OBJECT

private slots:
    void pictureAtWholeRatios_data();
    void pictureAtWholeRatios();
    void pictureAtFractionalRatios_data();
    void pictureAtFractionalRatios();
    void partOfThePicture_data();
    void partOfThePicture();
    void markOnWholeDevicePixels_data();
    void markOnWholeDevicePixels();
    void canvasBuiltOnceForARun_data();
    void canvasBuiltOnceForARun();
    void movedToAnotherScale_data();
    void movedToAnotherScale();
    void copiedPicture_data();
    void copiedPicture();
};

void TestHighDpi::pictureAtWholeRatios_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QString>("picture");

    QTest::addRow("100 percent") << 1.0 << "earth.png";
    QTest::addRow("200 percent") << 2.0 << "earth@2x.png";
}

void TestHighDpi::pictureAtWholeRatios()
{
    QFETCH(qreal, ratio);
    QFETCH(QString, picture);

    const auto window = OpenWindowAt(ratio);
    QCOMPARE(window->devicePixelRatioF(), ratio);
    QCOMPARE(AreaOnScreen(*window), SourcePicture(qPrintable(picture)));
}

void TestHighDpi::pictureAtFractionalRatios_data()
{
    QTest::addColumn<qreal>("ratio");

    QTest::addRow("125 percent") << 1.25;
    QTest::addRow("150 percent") << 1.5;
    QTest::addRow("175 percent") << 1.75;
}

void TestHighDpi::pictureAtFractionalRatios()
{
    QFETCH(qreal, ratio);

    const auto window = OpenWindowAt(ratio);
    QCOMPARE(window->devicePixelRatioF(), ratio);
    const QImage shown = AreaOnScreen(*window);
    const int side = shown.width();
    constexpr QRgb frame = qRgb(254, 254, 254);
    for (const QPoint corner : {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1)})
        QCOMPARE(QColor(shown.pixel(corner)), QColor(frame));

    // The disc fills columns and rows 349 to 450 of the area: as many device pixels, within one.
    QRect disc;
    const int margin = qRound(3 * ratio);
    for (int y = margin; y < side - margin; ++y)
        for (int x = margin; x < side - margin; ++x)
            if (shown.pixel(x, y) != qRgb(0, 0, 0))
                disc |= QRect(x, y, 1, 1);
    const QRect expected(QPoint(qRound(349 * ratio), qRound(349 * ratio)),
                         QPoint(qRound(451 * ratio) - 1, qRound(451 * ratio) - 1));
    for (const auto &[edge, want] : {std::pair{disc.left(), expected.left()},
                                     {disc.top(), expected.top()},
                                     {disc.right(), expected.right()},
                                     {disc.bottom(), expected.bottom()}})
        QVERIFY2(std::abs(edge - want) <= 1, qPrintable(QStringLiteral("disc at %1, %2 to %3, %4 device pixels")
                                                            .arg(disc.left())
                                                            .arg(disc.top())
                                                            .arg(disc.right())
                                                            .arg(disc.bottom())));

    // Sharp: more detail than the small picture enlarged to the same size (about 20 to 30 % more).
    const QImage enlarged =
        SourcePicture("earth.png").scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const qint64 sharp = Detail(shown, expected), blurred = Detail(enlarged, expected);
    QVERIFY2(sharp * 10 > blurred * 11, qPrintable(QStringLiteral("detail %1 against %2").arg(sharp).arg(blurred)));
}

void TestHighDpi::partOfThePicture_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QRect>("logical");

    // Parts a window system asks for: a corner, across the edges of the bands the unmarked area is
    // read in, the disc, a single pixel.
    for (const auto &[ratio, picture] : {std::pair{1.0, "earth.png"}, {2.0, "earth@2x.png"}}) {
        const int percent = qRound(ratio * 100);
        QTest::addRow("%d percent, top left corner", percent) << ratio << picture << QRect(0, 0, 10, 10);
        QTest::addRow("%d percent, across band edges", percent) << ratio << picture << QRect(5, 27, 300, 45);
        QTest::addRow("%d percent, the disc", percent) << ratio << picture << QRect(349, 349, 102, 102);
        QTest::addRow("%d percent, bottom right pixel", percent) << ratio << picture << QRect(799, 799, 1, 1);
    }
}

void TestHighDpi::partOfThePicture()
{
    QFETCH(qreal, ratio);
    QFETCH(QString, picture);
    QFETCH(QRect, logical);

    const auto window = OpenWindowAt(ratio);
    const int side = qRound(DrawingArea::Side * ratio);
    QImage shown(side, side, QImage::Format_RGB32);
    shown.setDevicePixelRatio(ratio);
    shown.fill(Qt::magenta);
    // Drawn where it lies in the area: render() puts the part's corner at the offset given.
    window->PaintBox1->render(&shown, logical.topLeft(), QRegion(logical));

    // Exactly the part's device pixels, each as the picture has it; nothing outside painted.
    const QRect device(logical.topLeft() * ratio, logical.size() * ratio);
    const QImage source = SourcePicture(qPrintable(picture));
    const QString wrong = FirstWrongPixel(
        shown, [&](int x, int y) { return device.contains(x, y) ? source.pixel(x, y) : QColor(Qt::magenta).rgb(); });
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestHighDpi::markOnWholeDevicePixels_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QPointF>("metres");
    QTest::addColumn<QRect>("devicePixels");

    // Logical pixel (343, 399), and (458, 341); from 125 % on, one logical pixel covers one
    // device pixel in some columns and rows and two in others.
    const QPointF left(-7178000.0, 0.0), upperRight(7250000.0, 7250000.0);
    QTest::addRow("100 percent, pixel (343, 399)") << 1.0 << left << QRect(343, 399, 1, 1);
    QTest::addRow("125 percent, pixel (343, 399)") << 1.25 << left << QRect(429, 499, 1, 1);
    QTest::addRow("150 percent, pixel (343, 399)") << 1.5 << left << QRect(515, 599, 1, 1);
    QTest::addRow("175 percent, pixel (343, 399)") << 1.75 << left << QRect(600, 698, 2, 2);
    QTest::addRow("200 percent, pixel (343, 399)") << 2.0 << left << QRect(686, 798, 2, 2);
    QTest::addRow("100 percent, pixel (458, 341)") << 1.0 << upperRight << QRect(458, 341, 1, 1);
    QTest::addRow("125 percent, pixel (458, 341)") << 1.25 << upperRight << QRect(573, 426, 1, 2);
    QTest::addRow("150 percent, pixel (458, 341)") << 1.5 << upperRight << QRect(687, 512, 2, 1);
    QTest::addRow("175 percent, pixel (458, 341)") << 1.75 << upperRight << QRect(802, 597, 1, 2);
    QTest::addRow("200 percent, pixel (458, 341)") << 2.0 << upperRight << QRect(916, 682, 2, 2);
}

void TestHighDpi::markOnWholeDevicePixels()
{
    QFETCH(qreal, ratio);
    QFETCH(QPointF, metres);
    QFETCH(QRect, devicePixels);

    const auto window = OpenWindowAt(ratio);
    QCOMPARE(window->devicePixelRatioF(), ratio);
    const QImage before = AreaOnScreen(*window);
    window->PaintBox1->PlotTracePoint(metres.x(), metres.y());
    QCoreApplication::processEvents();

    // On the screen within the step: exactly these device pixels turned yellow, nothing else changed.
    const QImage after = AreaOnScreen(*window);
    const QString wrong =
        FirstWrongPixel(after, [&](int x, int y) { return devicePixels.contains(x, y) ? Yellow : before.pixel(x, y); });
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // A repaint of the whole area shows it on the same pixels.
    window->PaintBox1->repaint();
    QCOMPARE(AreaOnScreen(*window), after);
}

void TestHighDpi::canvasBuiltOnceForARun_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("buildsAtOpen");
    QTest::addColumn<int>("buildsInRun");

    // Where a stored picture fits the device pixels, the unmarked area is read from the program
    // file and the run's first mark builds the canvas; a scaled background is built at once.
    QTest::addRow("100 percent") << 1.0 << 0 << 1;
    QTest::addRow("125 percent") << 1.25 << 1 << 0;
    QTest::addRow("150 percent") << 1.5 << 1 << 0;
    QTest::addRow("175 percent") << 1.75 << 1 << 0;
    QTest::addRow("200 percent") << 2.0 << 0 << 1;
}

void TestHighDpi::canvasBuiltOnceForARun()
{
    QFETCH(qreal, ratio);
    QFETCH(int, buildsAtOpen);
    QFETCH(int, buildsInRun);

    const auto window = OpenWindowAt(ratio);
    QCOMPARE(window->devicePixelRatioF(), ratio);
    QCOMPARE(window->PaintBox1->CanvasBuilds(), buildsAtOpen);
    // Start's set-up repaints the whole area, and each step that draws a new pixel repaints it.
    constexpr int paints = 50;
    RunStopper stopper(window->PaintBox1, paints);
    window->ScrollBar2->setValue(100);
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    QCOMPARE(stopper.Paints, paints);
    QCOMPARE(window->PaintBox1->CanvasBuilds(), buildsAtOpen + buildsInRun);
}

void TestHighDpi::movedToAnotherScale_data()
{
    QTest::addColumn<qreal>("from");
    QTest::addColumn<qreal>("to");
    QTest::addColumn<QRect>("devicePixels");

    // A teacher's laptop beside a projector. The devicePixels are those of logical pixel
    // (343, 399) on the screen moved to.
    QTest::addRow("100 to 150 percent") << 1.0 << 1.5 << QRect(515, 599, 1, 1);
    QTest::addRow("150 to 100 percent") << 1.5 << 1.0 << QRect(343, 399, 1, 1);
    QTest::addRow("200 to 150 percent") << 2.0 << 1.5 << QRect(515, 599, 1, 1);
}

void TestHighDpi::movedToAnotherScale()
{
    QFETCH(qreal, from);
    QFETCH(qreal, to);
    QFETCH(QRect, devicePixels);

    const auto window = OpenWindowAt(from);
    DrawTrace(window->PaintBox1);
    QCoreApplication::processEvents();
    const int builds = window->PaintBox1->CanvasBuilds();

    // Dragged onto the other screen: the window system tells the window its new scale.
    window->move(ScreenAt(to)->geometry().topLeft() + QPoint(20, 20));
    QTRY_COMPARE(window->devicePixelRatioF(), to);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // A run goes on drawing there: logical pixel (458, 341).
    const QPointF next(7250000.0, 7250000.0);
    window->PaintBox1->PlotTracePoint(next.x(), next.y());
    QCoreApplication::processEvents();

    // As a window opened on that screen shows the same trace: the Earth as sharp, every mark on
    // its whole device pixels.
    const auto opened = OpenWindowAt(to);
    DrawTrace(opened->PaintBox1);
    opened->PaintBox1->PlotTracePoint(next.x(), next.y());
    QCoreApplication::processEvents();
    const QImage shown = AreaOnScreen(*window);
    const QImage expected = AreaOnScreen(*opened);
    QCOMPARE(shown.size(), expected.size());
    const QString wrong = FirstWrongPixel(shown, [&](int x, int y) { return expected.pixel(x, y); });
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    const QString notYellow = FirstWrongPixel(shown.copy(devicePixels), [](int, int) { return Yellow; });
    QVERIFY2(notYellow.isEmpty(), qPrintable(notYellow));
    // Built again for the new scale, once.
    QCOMPARE(window->PaintBox1->CanvasBuilds(), builds + 1);
}

void TestHighDpi::copiedPicture_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("marked");

    // At 100 and 200 % the area holds no whole picture before its first mark: the copy is made
    // for the clipboard alone.
    for (const auto &[ratio, side] : {std::pair{1.0, 800}, {1.25, 1000}, {1.5, 1200}, {1.75, 1400}, {2.0, 1600}}) {
        const int percent = qRound(ratio * 100);
        QTest::addRow("%d percent, before the first mark", percent) << ratio << side << false;
        QTest::addRow("%d percent, part of a run", percent) << ratio << side << true;
    }
}

void TestHighDpi::copiedPicture()
{
    QFETCH(qreal, ratio);
    QFETCH(int, side);
    QFETCH(bool, marked);

    const auto window = OpenWindowAt(ratio);
    if (marked) {
        RunStopper stopper(window->PaintBox1, 200);
        window->ScrollBar2->setValue(100);
        QTest::mouseClick(window->Button1, Qt::LeftButton);
    }
    const int builds = window->PaintBox1->CanvasBuilds();
    QGuiApplication::clipboard()->clear();
    window->Pictures->CopyPicture();

    QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(side, side));
    copied.setDevicePixelRatio(1);
    // The screen's device pixels, whole: as sharp as the area shows, marks on the same pixels.
    window->PaintBox1->repaint();
    const QImage shown = AreaOnScreen(*window);
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), shown);
    bool hasTrace = false;
    for (int y = 0; y < shown.height() && !hasTrace; ++y)
        for (int x = 0; x < shown.width() && !hasTrace; ++x)
            hasTrace = shown.pixel(x, y) == Yellow;
    QCOMPARE(hasTrace, marked);
    // Copying builds no canvas of the area's own, which would stay.
    QCOMPARE(window->PaintBox1->CanvasBuilds(), builds);
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" HIGHDPI_SCREENS);
    qputenv("QT_SCREEN_SCALE_FACTORS", "s100=1;s125=1.25;s150=1.5;s175=1.75;s200=2");
    QApplication application(argc, argv);
    TestHighDpi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_highdpi.moc"
