#include "TestStack.h"
#include "WindowFixture.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cmath>

class TestStress : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void manyNestedStarts();
    void nestingBeyondTheStack_data();
    void nestingBeyondTheStack();
    void commandsInQuickSuccession_data();
    void commandsInQuickSuccession();
};

void TestStress::initTestCase()
{
    // A 4 MiB stack, or less where the machine gives less: offscreen a nested run takes a few KB
    // of it, so 3,000 nested runs would overflow it, whatever the shell's limit.
    QVERIFY(LimitMainStack(4 * 1024 * 1024));
}

void TestStress::init()
{
    // A mark off the area is clipped before it is drawn; QImage would only warn about it.
    QTest::failOnWarning(QRegularExpression("QImage::setPixel: coordinate .* out of range"));
}

void TestStress::manyNestedStarts()
{
    const auto window = OpenWindow();
    // Each pass of the innermost run's dispatch brings one more "Start": 200 runs deep.
    int clicks = 0;
    QTimer starter;
    connect(&starter, &QTimer::timeout, window.get(), [&] {
        if (clicks < 200) {
            ++clicks;
            PostClick(window->Button1);
        }
    });
    starter.start(0);
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    starter.stop();

    QCOMPARE(clicks, 200);
    QCOMPARE(window->Edit4->text(), "1 : 40 : 52");
    // The innermost run flew once round; each outer one ended within a step of it.
    QVERIFY2(Orbit.Elapsed >= 6052.25 && Orbit.Elapsed <= 6052.25 + 200 * 0.25,
             qPrintable(QString::number(Orbit.Elapsed)));
    QVERIFY(!Orbit.StopRequested);
    QCOMPARE(Orbit.Altitude, 800000.0);
}

void TestStress::nestingBeyondTheStack_data()
{
    QTest::addColumn<int>("startsAfterOk");
    QTest::addColumn<QStringList>("boxes");

    QTest::addRow("one box for the pile") << 0 << QStringList{"Stapelüberlauf."};
    // Each box closed before the next Start, as deep as before: each refusal brings its box.
    QTest::addRow("refused again after OK") << 1 << QStringList{"Stapelüberlauf.", "Stapelüberlauf."};
    QTest::addRow("refused twice more after OK")
        << 2 << QStringList{"Stapelüberlauf.", "Stapelüberlauf.", "Stapelüberlauf."};
}

void TestStress::nestingBeyondTheStack()
{
    QFETCH(int, startsAfterOk);
    QFETCH(QStringList, boxes);

    auto window = OpenWindow();
    // The slowest step at the highest orbit: no run ends by itself while the Starts pile up.
    window->ScrollBar2->setValue(window->ScrollBar2->minimum());
    window->ScrollBar1->setValue(50000);

    // The innermost run's every dispatch brings one more Start, 3,000 in all; the box that
    // refuses one stays open until all have been made. Then OK, and after each box closed the
    // further Starts of the row, one by one; then a few steps more of the runs below, and Ende.
    ++UnexpectedBoxGuard::Watchers;
    int starts = 0;
    int laterStarts = 0;
    QStringList shown;
    double elapsedAtOk = -1;
    QTimer clicker;
    connect(&clicker, &QTimer::timeout, window.get(), [&] {
        if (starts < 3000) {
            ++starts;
            PostClick(window->Button1);
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown << box->text();
            box->button(QMessageBox::Ok)->click();
            return;
        }
        if (laterStarts < startsAfterOk && laterStarts < shown.size()) {
            ++laterStarts;
            PostClick(window->Button1);
            return;
        }
        if (elapsedAtOk < 0)
            elapsedAtOk = Orbit.Elapsed;
        if (Orbit.Elapsed >= elapsedAtOk + 10 * 0.05) {
            clicker.stop();
            window->Button3->click();
        }
    });
    clicker.start(0);
    QTimer::singleShot(0, window.get(), [&] { QTest::mouseClick(window->Button1, Qt::LeftButton); });
    const int exitCode = QCoreApplication::exec();
    --UnexpectedBoxGuard::Watchers;

    QCOMPARE(starts, 3000);
    QCOMPARE(shown, boxes);
    QCOMPARE(laterStarts, startsAfterOk);
    // The runs below the refused Start flew on after the box, until Ende stopped them all.
    QVERIFY(elapsedAtOk >= 0);
    QVERIFY(Orbit.StopRequested);
    QCOMPARE(window->Edit4->text(), QString());
    QVERIFY(!window->isVisible());
    QCOMPARE(exitCode, 0);
}

void TestStress::commandsInQuickSuccession_data()
{
    QTest::addColumn<QString>("commands");
    QTest::addColumn<QString>("period");
    QTest::addColumn<bool>("speedShown");
    QTest::addColumn<bool>("infoShown");
    QTest::addColumn<int>("position");

    // Periods: the new orbit's last estimate (Kepler: 6,064.9 s at 810 km, 6,077.6 s at 820 km).
    // Commands, all waiting for the run's first dispatch: 'L' Löschen, 'I' INFO, 'C' close the
    // info box, '+' ten km more (Page Down on the altitude bar), 'E' the altitude bar's end (50,000 km).
    QTest::addRow("Löschen, INFO, close") << "LIC"
                                          << "" << false << false << 800;
    QTest::addRow("altitude changes, then Löschen") << "+++E+L"
                                                    << "" << false << false << 50000;
    QTest::addRow("Löschen, then an altitude change runs on") << "L+"
                                                              << "1 : 41 : 5" << true << false << 810;
    QTest::addRow("INFO, then altitude changes run on") << "I++"
                                                        << "1 : 41 : 18" << true << true << 820;
    QTest::addRow("everything, ending with INFO") << "+L+I+C+LI"
                                                  << "" << false << true << 840;
}

void TestStress::commandsInQuickSuccession()
{
    QFETCH(QString, commands);
    QFETCH(QString, period);
    QFETCH(bool, speedShown);
    QFETCH(bool, infoShown);
    QFETCH(int, position);

    const auto window = OpenWindow();
    for (const QChar command : commands) {
        switch (command.unicode()) {
        case u'L':
            PostClick(window->Button4);
            break;
        case u'I':
            PostClick(window->Button2);
            break;
        case u'C':
            PostClick(window->Button5);
            break;
        case u'+':
            PostKey(window->ScrollBar1, Qt::Key_PageDown);
            break;
        case u'E':
            PostKey(window->ScrollBar1, Qt::Key_End);
            break;
        }
    }
    QTest::mouseClick(window->Button1, Qt::LeftButton);

    QCOMPARE(window->Edit4->text(), period);
    QCOMPARE(!window->Edit3->text().isEmpty(), speedShown);
    QCOMPARE(window->Panel5->isVisible(), infoShown);
    QCOMPARE(window->ScrollBar1->value(), position);
    QCOMPARE(window->Edit2->text(), QString::number(position));
    QCOMPARE(Orbit.Altitude, position * 1000.0);
}

QTEST_MAIN(TestStress)
#include "tst_stress.moc"
