// The Earth's pictures as the program file stores them, read whole, in bands and from damaged data:
// checked against the committed PNGs they were made from.
#include "StoredPicture.h"

#include <QFile>
#include <QImage>
#include <QTest>

#include <cstring>

namespace {

QImage SourcePicture(const QString &fileName)
{
    QImage picture(QStringLiteral(KREISBAHNEN_RESOURCES_DIR "/") + fileName);
    picture.setDevicePixelRatio(1);
    return picture.convertToFormat(QImage::Format_RGB32);
}

// The first row from `first` on where two images differ, or -1.
int FirstDifferentRow(const QImage &image, const QImage &expected, int first = 0)
{
    for (int row = first; row < image.height(); ++row) {
        if (std::memcmp(image.constScanLine(row), expected.constScanLine(row),
                        static_cast<std::size_t>(image.width()) * 4)
            != 0)
            return row;
    }
    return -1;
}

bool AllBlack(const QImage &image, int firstRow)
{
    for (int row = firstRow; row < image.height(); ++row) {
        for (int column = 0; column < image.width(); ++column) {
            if (image.pixel(column, row) != qRgb(0, 0, 0))
                return false;
        }
    }
    return true;
}

} // namespace

class TestStoredPicture : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void wholePicture_data();
    void wholePicture();
    void bands_data();
    void bands();
    void damagedData_data();
    void damagedData();
};

void TestStoredPicture::initTestCase()
{
    Q_INIT_RESOURCE(earth_pixels);
}

void TestStoredPicture::wholePicture_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("source");

    QTest::addRow("800 x 800") << ":/earth.rgb32.zst" << 800 << "earth.png";
    QTest::addRow("1600 x 1600") << ":/earth@2x.rgb32.zst" << 1600 << "earth@2x.png";
}

void TestStoredPicture::wholePicture()
{
    QFETCH(QString, resource);
    QFETCH(int, side);
    QFETCH(QString, source);

    const QImage expected = SourcePicture(source);
    QCOMPARE(expected.size(), QSize(side, side));
    const QImage picture = StoredPicture(resource, side);
    QCOMPARE(picture.size(), expected.size());
    QCOMPARE(FirstDifferentRow(picture, expected), -1);
}

void TestStoredPicture::bands_data()
{
    QTest::addColumn<int>("skipped");
    QTest::addColumn<int>("bandRows");

    QTest::addRow("row by row") << 0 << 1;
    QTest::addRow("bands of 7 rows, the last one short") << 0 << 7;
    QTest::addRow("bands of 32 rows after 13 skipped") << 13 << 32;
    QTest::addRow("from the disc's first row on") << 349 << 32;
    QTest::addRow("the last row alone") << 799 << 32;
    QTest::addRow("all rows in one band") << 0 << 800;
}

void TestStoredPicture::bands()
{
    QFETCH(int, skipped);
    QFETCH(int, bandRows);

    const QImage expected = SourcePicture(QStringLiteral("earth.png"));
    StoredPictureRows rows(StoredBytes(QStringLiteral(":/earth.rgb32.zst")), 800);
    rows.Skip(skipped);
    QImage band(800, bandRows, QImage::Format_RGB32);
    for (int top = skipped; top < 800; top += bandRows) {
        const int count = std::min(bandRows, 800 - top);
        band.fill(Qt::magenta);
        rows.Read(band, count);
        const QImage want = expected.copy(0, top, 800, count);
        if (const int row = FirstDifferentRow(band.copy(0, 0, 800, count), want); row != -1)
            QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(top + row)));
        // Rows beyond those asked for are left as they were.
        if (count < bandRows)
            QCOMPARE(QColor(band.pixel(0, count)), QColor(Qt::magenta));
    }
}

void TestStoredPicture::damagedData_data()
{
    QTest::addColumn<QByteArray>("packed");
    QTest::addColumn<int>("rowsIntact");
    // Whether every pixel is either as stored or black: a changed byte may also unpack to others.
    QTest::addColumn<bool>("storedOrBlack");

    const QByteArray whole = StoredBytes(QStringLiteral(":/earth.rgb32.zst")).toByteArray();
    QVERIFY(!whole.isEmpty());
    QTest::addRow("nothing") << QByteArray() << 0 << true;
    QTest::addRow("not packed pixels") << QByteArray(4096, 'x') << 0 << true;
    QTest::addRow("the frame's header alone") << whole.left(6) << 0 << true;
    // The picture's first rows are all frame and black field: a tenth of the data holds them.
    QTest::addRow("cut off after a tenth") << whole.left(whole.size() / 10) << 20 << true;
    QByteArray garbled = whole;
    garbled[garbled.size() / 2] = char(garbled[garbled.size() / 2] ^ 0x5a);
    QTest::addRow("a byte changed in the middle") << garbled << 20 << false;
    // All rows, and five more than the picture has.
    QTest::addRow("whole, read past its end") << whole << 800 << true;
}

void TestStoredPicture::damagedData()
{
    QFETCH(QByteArray, packed);
    QFETCH(int, rowsIntact);
    QFETCH(bool, storedOrBlack);

    const QImage expected = SourcePicture(QStringLiteral("earth.png"));
    StoredPictureRows rows(packed, 800);
    QImage picture(800, 805, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    rows.Read(picture, 805);

    // What the data holds comes out as it was stored, everything after it black: nothing is left unset.
    for (int row = 0; row < rowsIntact; ++row)
        QVERIFY2(std::memcmp(picture.constScanLine(row), expected.constScanLine(row), 800 * 4) == 0,
                 qPrintable(QStringLiteral("row %1 differs").arg(row)));
    QVERIFY(AllBlack(picture, 800));
    for (int row = 0; row < 800 && storedOrBlack; ++row) {
        for (int column = 0; column < 800; ++column) {
            const QRgb pixel = picture.pixel(column, row);
            if (pixel != expected.pixel(column, row) && pixel != qRgb(0, 0, 0))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) neither stored nor black").arg(column).arg(row)));
        }
    }
    // Reading on after the damage gives black rows, and no crash.
    QImage more(800, 3, QImage::Format_RGB32);
    more.fill(Qt::magenta);
    rows.Read(more, 3);
    QVERIFY(AllBlack(more, 0));
}

QTEST_GUILESS_MAIN(TestStoredPicture)
#include "tst_storedpicture.moc"
