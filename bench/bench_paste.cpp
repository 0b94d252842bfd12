// How promptly a huge paste into the altitude field brings its error box, and what it costs in
// memory: a short text, 1 MiB and 4 MiB of letters, each pasted in a fresh process of this
// program (peak resident memory is the process's own), several rounds, medians.
//
//   bench_paste               runs the rounds and prints the table
//   bench_paste --child N     pastes N letters once and prints "seconds peak-MB"
#include "Figures.h"
#include "Unit1.h"
#include "WindowWaits.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// An odd count gives the median a true middle sample: index 3 / 2 = 1 of the sorted 0, 1, 2.
constexpr int Rounds = 3;

double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB, hence the division by 1024. The value is a high-water mark
    // that never falls, so a second paste in the same process would still show the first one's
    // peak.
    return double(usage.ru_maxrss) / 1024.0;
}

// Stops the clock when the error box is shown, and closes the box.
class BoxClock : public QObject {
public:
    explicit BoxClock(const QElapsedTimer &clock)
        : Clock(clock)
    {
        // A filter on the application object sees the events of the widgets too, so the box is
        // caught without a pointer to it. The application object must exist before this
        // constructor runs.
        QCoreApplication::instance()->installEventFilter(this);
    }

    // Negative until a message box is shown; only the first one sets it.
    double Seconds = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && Seconds < 0) {
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                Seconds = double(Clock.nsecsElapsed()) / 1e9;
                // The box is still handling its Show event here, so the reject waits for the event
                // loop. With the box as context, the call is dropped if the box is destroyed
                // first.
                QTimer::singleShot(0, box, &QDialog::reject);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Held by reference, since the clock starts only after this object is built; it must outlive
    // this object.
    const QElapsedTimer &Clock;
};

int PasteOnce(int argc, char *argv[], qsizetype letters)
{
    QApplication application(argc, argv);
    WriteFiguresWithFullStop();
    TForm1 form;
    form.show();
    WaitUntilExposed(form);
    QGuiApplication::clipboard()->setText(QString(letters, u'a'));
    form.Edit2->setFocus();
    // With everything selected, the paste replaces the field's text instead of adding to it.
    form.Edit2->selectAll();

    QElapsedTimer clock;
    BoxClock box(clock);
    clock.start();
    form.Edit2->paste();
    // No events are handled between paste() and this check, so only a box shown before paste()
    // returns counts.
    if (box.Seconds < 0) {
        std::fprintf(stderr, "bench_paste: no error box after pasting %lld letters\n", static_cast<long long>(letters));
        return 1;
    }
    // The parent reads these two fields by position: seconds first, then the peak.
    std::printf("%.4f %.1f\n", box.Seconds, PeakResidentMegabytes());
    return 0;
}

struct Figures {
    double seconds;
    double peakMegabytes;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Needs at least one value; an even count gives the upper of the two middle ones.
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    // Decided before any application object exists, because PasteOnce makes its own and a process
    // may hold only one.
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return PasteOnce(argc, argv, QByteArray(argv[2]).toLongLong());

    QCoreApplication application(argc, argv);
    WriteFiguresWithFullStop();
    struct Case {
        const char *name;
        qsizetype letters;
    };
    const std::vector<Case> cases{
        {"short (3 letters)", 3}, {"1 MiB of letters", 1 << 20}, {"4 MiB of letters", 4 << 20}};
    std::vector<std::vector<Figures>> results(cases.size());
    for (int round = 0; round < Rounds; ++round) {
        // Each round runs every size once, so a slow drift of the machine's load spreads over all
        // of them.
        for (std::size_t i = 0; i < cases.size(); ++i) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {"--child", QString::number(cases[i].letters)});
            if (!child.waitForFinished(600'000) || child.exitCode() != 0) {
                std::fprintf(stderr, "bench_paste: the paste of %s failed\n", cases[i].name);
                return 1;
            }
            // simplified() drops the trailing newline. value() gives an empty array for a missing
            // field, which ReadFigure rejects.
            const QList<QByteArray> fields = child.readAllStandardOutput().simplified().split(' ');
            results[i].push_back({ReadFigure(fields.value(0), "bench_paste", "the seconds to the box"),
                                  ReadFigure(fields.value(1), "bench_paste", "the peak memory")});
        }
    }

    // This process has no GUI application to ask for its platform, so the environment variable
    // that the children inherit is printed.
    std::printf("platform %s, paste into the altitude field until the error box shows; median of %d rounds\n",
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "(default)" : qgetenv("QT_QPA_PLATFORM").constData(), Rounds);
    std::printf("  %-20s %12s %14s %16s\n", "text", "box after", "peak RSS", "over the short");
    double shortPeak = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::vector<double> seconds;
        std::vector<double> peaks;
        for (const Figures &figures : results[i]) {
            seconds.push_back(figures.seconds);
            peaks.push_back(figures.peakMegabytes);
        }
        const double peak = Median(peaks);
        // The short paste must stay first in cases, as later rows subtract its peak.
        if (i == 0)
            shortPeak = peak;
        std::printf("  %-20s %9.1f ms %11.1f MB %13.1f MB\n", cases[i].name, Median(seconds) * 1000, peak,
                    peak - shortPeak);
    }
    std::printf("  goal for 4 MiB: box within 500 ms, peak RSS within 30 MB of the short paste\n");
    return 0;
}
