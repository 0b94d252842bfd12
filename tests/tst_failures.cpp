#include "WindowFixture.h"

#include <QSignalSpy>

namespace {

// Far longer than any run these tests start needs, even on a loaded machine.
constexpr int RunTimeoutMs = 30000;

// Clicks "Löschen" if the run is still going after a generous wait, so that a run that never
// ends fails the test instead of hanging it.
class RunGuard {
public:
    explicit RunGuard(TForm1 *window)
    {
        Timer.setSingleShot(true);
        QObject::connect(&Timer, &QTimer::timeout, [this, window] {
            Fired = true;
            window->Button4->click();
        });
        Timer.start(RunTimeoutMs);
    }

    bool Fired = false;

private:
    QTimer Timer;
};

const QString DivisionByZero = QStringLiteral("Gleitkommadivision durch Null.");

} // namespace

class TestFailures : public QObject {
    Q_OBJECT

private slots:
    void pasteDuringRun();
    void pasteDuringNestedRun();
};

void TestFailures::pasteDuringRun()
{
    const auto window = OpenWindow();
    window->ScrollBar2->setValue(10); // the slow end: the run would take 121,045 steps
    ErrorBoxWatcher boxes;
    QSignalSpy periodShown(window->Edit4, &QLineEdit::textChanged);
    QTimer::singleShot(0, window.get(), [&] { PasteInto(window->Edit2, "-6378"); });
    const RunGuard guard(window.get());
    QTest::mouseClick(window->Button1, Qt::LeftButton);

    // The set-up fails at the Earth's centre; the step after it divides by zero there too and
    // ends the run through its own error box, without a period.
    QVERIFY2(!guard.Fired, "the run went on after the failed set-up");
    QCOMPARE(boxes.Texts, QStringList({DivisionByZero, DivisionByZero}));
    QCOMPARE(periodShown.count(), 0);
    QCOMPARE(window->Edit4->text(), QString());
    // Two steps of 0.05 s were counted; the second stopped before anything else was written.
    QCOMPARE(Orbit.Elapsed, 0.1);
    QCOMPARE(Orbit.PosX, 0.0);
    QCOMPARE(Orbit.PosY, 0.0);
}

void TestFailures::pasteDuringNestedRun()
{
    const auto window = OpenWindow();
    ErrorBoxWatcher boxes;
    QSignalSpy periodShown(window->Edit4, &QLineEdit::textChanged);
    // A second Start after the outer run's first step; the paste of "-6378" is queued when that
    // Start is pressed, and so handled after the inner run's first step.
    int presses = 0;
    QObject::connect(window->Button1, &QPushButton::pressed, window.get(), [&] {
        if (++presses == 2)
            QTimer::singleShot(0, window.get(), [&] { PasteInto(window->Edit2, "-6378"); });
    });
    PostClick(window->Button1);
    const RunGuard guard(window.get());
    QTest::mouseClick(window->Button1, Qt::LeftButton);

    // The set-up fails; the inner run's next step divides by zero and its Start shows the box.
    // The outer run then steps from the same state at the Earth's centre, divides by zero
    // again and ends through its own box: nothing left running, no period.
    QVERIFY2(!guard.Fired, "a run went on after the failed set-up");
    QCOMPARE(boxes.Texts, QStringList({DivisionByZero, DivisionByZero, DivisionByZero}));
    QCOMPARE(periodShown.count(), 0);
    QCOMPARE(window->Edit4->text(), QString());
    QCOMPARE(window->Edit2->text(), "-6378");
    // The inner run counted two steps of 0.25 s, the outer one a third.
    QCOMPARE(Orbit.Elapsed, 0.75);
}

QTEST_MAIN(TestFailures)
#include "tst_failures.moc"
