#include "WindowFixture.h"

// Runs with the window scaled to 200 %: the Earth comes from the sharp picture, the marks
// keep their logical places, two device pixels each way.
class TestHighDpi : public QObject {
    Q_OBJECT

private slots:
    void sharpPictureAndLogicalMarks();
};

void TestHighDpi::sharpPictureAndLogicalMarks()
{
    const auto window = OpenWindow();
    QCOMPARE(window->devicePixelRatio(), 2.0);
    window->PaintBox1->PlotTracePoint(-7178000.0, 0.0);
    QCoreApplication::processEvents();

    const QImage shown = window->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(1600, 1600));
    const QImage sharp = QImage(":/earth@2x.png").convertToFormat(QImage::Format_RGB32);
    for (const QPoint inDisc : {QPoint(800, 800), QPoint(720, 760), QPoint(880, 850), QPoint(699, 800)})
        QCOMPARE(shown.pixel(inDisc), sharp.pixel(inDisc));
    for (const QPoint devicePixel : {QPoint(686, 798), QPoint(687, 798), QPoint(686, 799), QPoint(687, 799)})
        QCOMPARE(QColor(shown.pixel(devicePixel)), QColor(255, 255, 0));
    QCOMPARE(shown.pixel(688, 798), sharp.pixel(688, 798));
}

QTEST_MAIN(TestHighDpi)
#include "tst_highdpi.moc"
