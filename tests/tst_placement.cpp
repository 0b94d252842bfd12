// Where the window goes when it is first restored from its maximised start: its designed bounds,
// as far as the screen has room for them. Run with three screens of different sizes (offscreen_screens.json).

#include "DesignedPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace {

// The window's designed place and outer size.
constexpr QRect Designed{168, 254, 1126, 987};

QScreen *ScreenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    qFatal("no screen %s: is the test run with offscreen_screens.json?", qPrintable(name));
}

// A window on the named screen under the placement, shown maximised as the program starts.
std::unique_ptr<QWidget> MaximisedOn(const QString &screen)
{
    auto window = std::make_unique<QWidget>();
    window->setScreen(ScreenNamed(screen));
    new DesignedPlacement(window.get(), Designed);
    window->showMaximized();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("the window was never exposed");
    return window;
}

// The offscreen platform queues a restore's new state and its geometry at once, and each answer
// to them in turn: a few rounds of the event loop deliver them all.
void DeliverQueued()
{
    for (int round = 0; round < 4; ++round)
        QCoreApplication::processEvents();
}

} // namespace

class TestPlacement : public QObject {
    Q_OBJECT

private slots:
    void fitIntoArea_data();
    void fitIntoArea();
    void firstRestore_data();
    void firstRestore();
    void laterRestoresKeepTheUsersBounds();
};

void TestPlacement::fitIntoArea_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("fitted");

    QTest::addRow("1920x1080: moved up") << QRect(0, 0, 1920, 1080) << QRect(168, 93, 1126, 987);
    QTest::addRow("1024x768: moved and shrunk") << QRect(0, 0, 1024, 768) << QRect(0, 0, 1024, 768);
    QTest::addRow("2560x1440: designed place kept") << QRect(0, 0, 2560, 1440) << Designed;
    QTest::addRow("1280x800: moved left, shrunk in height alone") << QRect(0, 0, 1280, 800) << QRect(154, 0, 1126, 800);
    QTest::addRow("below a panel on 1366x768: shrunk to the work area, across kept")
        << QRect(0, 32, 1366, 736) << QRect(168, 32, 1126, 736);
    QTest::addRow("a screen right of the first: moved right onto it and up")
        << QRect(1920, 0, 1920, 1080) << QRect(1920, 93, 1126, 987);
    QTest::addRow("an area just the designed bounds: kept") << Designed << Designed;
    QTest::addRow("no area known: kept") << QRect() << Designed;
}

void TestPlacement::fitIntoArea()
{
    QFETCH(QRect, available);
    QFETCH(QRect, fitted);

    QCOMPARE(FitIntoArea(Designed, available), fitted);
}

void TestPlacement::firstRestore_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QRect>("restored");

    QTest::addRow("1920x1080: moved up") << "1920x1080" << QRect(168, 93, 1126, 987);
    // The fitted bounds are those the window had maximised: they must not pass for a restore already done.
    QTest::addRow("1024x768: moved and shrunk") << "1024x768" << QRect(0, 0, 1024, 768);
    QTest::addRow("2560x1440: designed place kept") << "2560x1440" << Designed;
}

void TestPlacement::firstRestore()
{
    QFETCH(QString, screen);
    QFETCH(QRect, restored);

    const auto window = MaximisedOn(screen);
    QTRY_COMPARE(window->frameGeometry(), window->screen()->availableGeometry());

    window->showNormal();
    DeliverQueued();
    QTRY_COMPARE(window->frameGeometry(), restored);
    DeliverQueued();
    QCOMPARE(window->frameGeometry(), restored);
    QCOMPARE(window->screen()->name(), screen);
}

void TestPlacement::laterRestoresKeepTheUsersBounds()
{
    const auto window = MaximisedOn(QStringLiteral("1920x1080"));
    QTRY_COMPARE(window->frameGeometry(), window->screen()->availableGeometry());
    window->showNormal();
    DeliverQueued();
    QTRY_COMPARE(window->frameGeometry(), QRect(168, 93, 1126, 987));

    // The user moves and shrinks the window, maximises it and restores it again.
    const QRect own(40, 30, 900, 700);
    window->setGeometry(own);
    QTRY_COMPARE(window->geometry(), own);
    window->showMaximized();
    QTRY_COMPARE(window->frameGeometry(), window->screen()->availableGeometry());
    window->showNormal();
    QTRY_VERIFY(!(window->windowHandle()->windowStates() & Qt::WindowMaximized));
    DeliverQueued();
    QTRY_COMPARE(window->geometry(), own);
    DeliverQueued();
    QCOMPARE(window->geometry(), own);
}

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
