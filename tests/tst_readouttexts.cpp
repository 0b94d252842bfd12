#include "ReadoutTexts.h"

#include <QTest>

class TestReadoutTexts : public QObject {
    Q_OBJECT

private slots:
    void period_data();
    void period();
    void speed_data();
    void speed();
};

void TestReadoutTexts::period_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");

    QTest::addRow("0 km orbit") << qint64(5069) << "1 : 24 : 29";
    QTest::addRow("800 km orbit") << qint64(6052) << "1 : 40 : 52";
    QTest::addRow("geostationary") << qint64(86164) << "23 : 56 : 4";
    QTest::addRow("50000 km orbit") << qint64(133222) << "37 : 0 : 22";
    QTest::addRow("under a minute") << qint64(59) << "0 : 0 : 59";
    QTest::addRow("zero") << qint64(0) << "0 : 0 : 0";
    QTest::addRow("hours above 99") << qint64(360000 + 61) << "100 : 1 : 1";
}

void TestReadoutTexts::period()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(FormatPeriod(seconds)), text);
}

void TestReadoutTexts::speed_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");

    QTest::addRow("below 1000, no separator") << 512.0 << "." << " 512 m/s  =  1.843 km/h";
    QTest::addRow("km/h from the product, not from rounded m/s") << 1000.4 << "." << " 1.000 m/s  =  3.601 km/h";
    QTest::addRow("m/s tie to even, down") << 2.5 << "." << " 2 m/s  =  9 km/h";
    QTest::addRow("m/s tie to even, up") << 3.5 << "." << " 4 m/s  =  13 km/h";
    QTest::addRow("km/h tie 4504.5 to even") << 1251.25 << "." << " 1.251 m/s  =  4.504 km/h";
    QTest::addRow("km/h tie 4513.5 to even") << 1253.75 << "." << " 1.254 m/s  =  4.514 km/h";
    QTest::addRow("millions grouped twice") << 1000000.0 << "," << " 1,000,000 m/s  =  3,600,000 km/h";
    QTest::addRow("multi-byte separator") << 7451.9 << "\u202f" << " 7\u202f452 m/s  =  26\u202f827 km/h";
}

void TestReadoutTexts::speed()
{
    QFETCH(double, speed);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(FormatSpeed(speed, separator.toStdString())), text);
}

QTEST_APPLESS_MAIN(TestReadoutTexts)
#include "tst_readouttexts.moc"
