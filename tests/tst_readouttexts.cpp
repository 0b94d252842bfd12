/*
 * Checks the texts that FormatPeriod, SpokenPeriod and FormatSpeed build from plain numbers. Each
 * test runs once per row of the table its _data partner fills and fetches the columns under the
 * names and types declared there. The spoken period is also held against the shown one, so the two
 * cannot come to differ in their counts unnoticed. The program runs without an application object.
 */
#include "ReadoutTexts.h"

#include <QTest>

class TestReadoutTexts : public QObject {
    Q_OBJECT

private slots:
    void period_data();
    void period();
    void spokenPeriod_data();
    void spokenPeriod();
    void speed_data();
    void speed();
};

void TestReadoutTexts::period_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");

    QTest::addRow("0 km orbit") << qint64(5069) << "1 : 24 : 29";
    QTest::addRow("800 km orbit") << qint64(6052) << "1 : 40 : 52";
    // 86,164 s are 23 hours (82,800), 56 minutes (3,360) and 4 seconds; no unit is padded with a
    // zero.
    QTest::addRow("geostationary") << qint64(86164) << "23 : 56 : 4";
    QTest::addRow("50000 km orbit") << qint64(133222) << "37 : 0 : 22";
    QTest::addRow("under a minute") << qint64(59) << "0 : 0 : 59";
    QTest::addRow("zero") << qint64(0) << "0 : 0 : 0";
    // Hours are the last unit: they neither turn into days nor stop at two digits.
    QTest::addRow("hours above 99") << qint64(360000 + 61) << "100 : 1 : 1";
}

void TestReadoutTexts::period()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(FormatPeriod(seconds)), text);
}

void TestReadoutTexts::spokenPeriod_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("words");

    QTest::addRow("zero") << qint64(0) << "0 Stunden, 0 Minuten, 0 Sekunden";
    QTest::addRow("under a minute") << qint64(59) << "0 Stunden, 0 Minuten, 59 Sekunden";
    // Only a count of exactly 1 takes the singular; zero is plural like the rest.
    QTest::addRow("one hour exactly") << qint64(3600) << "1 Stunde, 0 Minuten, 0 Sekunden";
    QTest::addRow("800 km orbit") << qint64(6052) << "1 Stunde, 40 Minuten, 52 Sekunden";
    QTest::addRow("geostationary") << qint64(86164) << "23 Stunden, 56 Minuten, 4 Sekunden";
    QTest::addRow("one of each") << qint64(3661) << "1 Stunde, 1 Minute, 1 Sekunde";
    QTest::addRow("two of each") << qint64(7322) << "2 Stunden, 2 Minuten, 2 Sekunden";
    QTest::addRow("one second") << qint64(1) << "0 Stunden, 0 Minuten, 1 Sekunde";
    QTest::addRow("one minute") << qint64(60) << "0 Stunden, 1 Minute, 0 Sekunden";
    QTest::addRow("hours above 99") << qint64(360000 + 61) << "100 Stunden, 1 Minute, 1 Sekunde";
}

void TestReadoutTexts::spokenPeriod()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, words);
    QCOMPARE(QString::fromStdString(SpokenPeriod(seconds)), words);
    // The same counts as the period text shows, unit by unit.
    const QStringList shown = QString::fromStdString(FormatPeriod(seconds)).split(" : ");
    const QStringList spoken = words.split(", ");
    // Both sizes must agree before the loop uses one index for both lists; a failed QCOMPARE
    // leaves the function.
    QCOMPARE(spoken.size(), shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i)
        QCOMPARE(spoken[i].section(' ', 0, 0), shown[i]);
}

void TestReadoutTexts::speed_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");

    QTest::addRow("below 1000, no separator") << 512.0 << "."
                                              << " 512 m/s  =  1.843 km/h";
    // 1000.4 x 3.6 = 3601.44 gives 3.601; the rounded 1,000 m/s would give 3.600.
    QTest::addRow("km/h from the product, not from rounded m/s") << 1000.4 << "."
                                                                 << " 1.000 m/s  =  3.601 km/h";
    QTest::addRow("m/s tie to even, down") << 2.5 << "."
                                           << " 2 m/s  =  9 km/h";
    QTest::addRow("m/s tie to even, up") << 3.5 << "."
                                         << " 4 m/s  =  13 km/h";
    // 1251.25 x 3.6 is halfway at 4504.5 and goes down to the even 4504; the next row's 4513.5
    // goes up to 4514.
    QTest::addRow("km/h tie 4504.5 to even") << 1251.25 << "."
                                             << " 1.251 m/s  =  4.504 km/h";
    QTest::addRow("km/h tie 4513.5 to even") << 1253.75 << "."
                                             << " 1.254 m/s  =  4.514 km/h";
    QTest::addRow("millions grouped twice") << 1000000.0 << ","
                                            << " 1,000,000 m/s  =  3,600,000 km/h";
    // U+202F takes three bytes in UTF-8, so a separator handled as a single char would break here.
    // 7451.9 x 3.6 = 26826.84 rounds to 26827.
    QTest::addRow("multi-byte separator") << 7451.9 << "\u202f"
                                          << " 7\u202f452 m/s  =  26\u202f827 km/h";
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
