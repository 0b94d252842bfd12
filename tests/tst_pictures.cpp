// Checks the committed background pictures: the drawing code relies on the
// Earth disc sitting exactly in its box and on the frame and field colours.
// Also checks the icon's committed renderings: every size a desktop asks for, each
// still showing the Earth, its yellow orbit and the white start marker.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTest>

#include <algorithm>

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

// The icon is drawn on a 16-unit grid; this is the pixel holding a point of that grid.
QPoint iconPixel(double x, double y, int size)
{
    return QPoint(int(x * size / 16), int(y * size / 16));
}

bool isYellow(QColor c)
{
    return c.red() > 200 && c.green() > 180 && c.blue() < 100;
}

bool isEarth(QColor c)
{
    return std::max(c.green(), c.blue()) > c.red() + 40;
}

bool isDark(QColor c)
{
    return c.red() < 90 && c.green() < 90 && c.blue() < 110;
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void picture_data();
    void picture();
    void icon_data();
    void icon();
};

void TestPictures::picture_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QRect>("disc");

    QTest::addRow("800 x 800") << "earth.png" << 800 << 1 << QRect(QPoint(349, 349), QPoint(450, 450));
    QTest::addRow("1600 x 1600 (@2x)") << "earth@2x.png" << 1600 << 2 << QRect(QPoint(698, 698), QPoint(901, 901));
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
                                         .arg(x)
                                         .arg(y)
                                         .arg(pixel & 0xffffff, 6, 16, QLatin1Char('0'))));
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
                QFAIL(qPrintable(QStringLiteral("black pixel inside the disc at (%1, %2)").arg(x).arg(y)));
        }
    }
}

void TestPictures::icon_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%d px", size) << size;
}

void TestPictures::icon()
{
    QFETCH(int, size);

    const QString name = QStringLiteral("icons/hicolor/%1x%1/apps/io.github.kreisbahnen.Kreisbahnen.png").arg(size);
    const QImage image(resourcePath(name));
    QVERIFY2(!image.isNull(), qPrintable(resourcePath(name)));
    QCOMPARE(image.size(), QSize(size, size));

    const auto colourAt = [&](double x, double y) { return image.pixelColor(iconPixel(x, y, size)); };
    QVERIFY2(colourAt(0, 0).alpha() < 64, "the rounded corner is transparent");
    QVERIFY2(isEarth(colourAt(8, 8)), "the Earth in the middle");
    QVERIFY2(isDark(colourAt(12.5, 8)), "space between the Earth and the orbit");
    for (const QPointF point : {QPointF(13.5, 8), QPointF(2.5, 8), QPointF(8, 13.5)})
        QVERIFY2(isYellow(colourAt(point.x(), point.y())),
                 qPrintable(QStringLiteral("the orbit at (%1, %2)").arg(point.x()).arg(point.y())));

    // The start marker sits on the orbit's top; its white ring shows even at 16 px.
    int brightest = 0;
    for (int y = iconPixel(0, 0.5, size).y(); y <= iconPixel(0, 4.5, size).y(); ++y)
        for (int x = iconPixel(6, 0, size).x(); x <= iconPixel(10, 0, size).x(); ++x) {
            const QColor c = image.pixelColor(x, y);
            brightest = std::max(brightest, std::min({c.red(), c.green(), c.blue()}));
        }
    QVERIFY2(brightest > 200, qPrintable(QStringLiteral("brightest marker pixel: %1").arg(brightest)));
    QVERIFY2(!isYellow(colourAt(8, 2.5)), "the marker interrupts the orbit");
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
