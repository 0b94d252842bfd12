// Checks the committed background pictures: the drawing code relies on the
// Earth disc sitting exactly in its box and on the frame and field colours.

#include <QImage>
#include <QRect>
#include <QString>
#include <QTest>

namespace {

constexpr QRgb frameColour = qRgb(254, 254, 254);
constexpr QRgb black = qRgb(0, 0, 0);

QString resourcePath(const QString &fileName)
{
    return QStringLiteral(KREISBAHNEN_RESOURCES_DIR "/") + fileName;
}

bool isFrame(int x, int y, int size, int frame)
{
    return x < frame || y < frame || x >= size - frame || y >= size - frame;
}

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void picture_data();
    void picture();
};

void TestPictures::picture_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QRect>("disc");

    QTest::addRow("800 x 800") << "earth.png" << 800 << 1
                               << QRect(QPoint(349, 349), QPoint(450, 450));
    QTest::addRow("1600 x 1600 (@2x)") << "earth@2x.png" << 1600 << 2
                                       << QRect(QPoint(698, 698), QPoint(901, 901));
}

void TestPictures::picture()
{
    QFETCH(QString, fileName);
    QFETCH(int, size);
    QFETCH(int, frame);
    QFETCH(QRect, disc);

    const QImage loaded(resourcePath(fileName));
    QVERIFY2(!loaded.isNull(), qPrintable(resourcePath(fileName)));
    QVERIFY(!loaded.hasAlphaChannel());
    QCOMPARE(loaded.size(), QSize(size, size));
    const QImage image = loaded.convertToFormat(QImage::Format_RGB32);

    // One pass sorts every pixel into frame, disc box or field.
    QRect nonBlackBox;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (isFrame(x, y, size, frame)) {
                if (pixel != frameColour)
                    QFAIL(qPrintable(QStringLiteral("frame pixel (%1, %2) is #%3")
                                         .arg(x).arg(y).arg(pixel & 0xffffff, 6, 16, QLatin1Char('0'))));
            } else if (pixel != black) {
                nonBlackBox |= QRect(x, y, 1, 1);
            }
        }
    }
    // Also proves the field outside the box is black and the frame is no thicker.
    QCOMPARE(nonBlackBox, disc);

    const QPointF centre = QRectF(disc).center();
    const double radius = disc.width() / 2.0;
    for (int y = disc.top(); y <= disc.bottom(); ++y) {
        for (int x = disc.left(); x <= disc.right(); ++x) {
            const double dx = x + 0.5 - centre.x();
            const double dy = y + 0.5 - centre.y();
            if (dx * dx + dy * dy < radius * radius && image.pixel(x, y) == black)
                QFAIL(qPrintable(QStringLiteral("black pixel inside the disc at (%1, %2)")
                                     .arg(x).arg(y)));
        }
    }
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
