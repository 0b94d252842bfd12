#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <cstddef>

namespace {

// Distinct enough that LeakSanitizer's report names this leak and no other.
constexpr std::size_t LeakedBytes = 4321;

// Where the leaked block is held until its last pointer is dropped; volatile, so that neither the
// allocation nor the dropping is optimised away.
char *volatile Held = nullptr;

[[gnu::noinline]] void LeakOnPurpose()
{
    Held = new char[LeakedBytes];
    Held = nullptr;
}

} // namespace

// A leak in the program's own code, from inside Qt's event loop as the program's leaks would be:
// the sanitizer tree's leak check must report it, with the libraries' suppressions in force, as
// the leak it is and nothing else. The test passes only on that report (tests/CMakeLists.txt).
class TestLeakCheck : public QObject {
    Q_OBJECT

private slots:
    void leaksOnPurpose()
    {
        bool leaked = false;
        QTimer::singleShot(0, [&leaked] {
            LeakOnPurpose();
            leaked = true;
        });
        QTRY_VERIFY(leaked);
    }
};

QTEST_GUILESS_MAIN(TestLeakCheck)
#include "tst_leakcheck.moc"
