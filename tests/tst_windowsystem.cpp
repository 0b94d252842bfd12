/*
 * Feeds made-up environments and command lines to LeaveOutGraphicsBuffersOnWayland and checks what
 * it leaves in QT_WAYLAND_CLIENT_BUFFER_INTEGRATION. Each table row becomes environment variables
 * and an argument list, which Call passes on in the form main receives. The process environment is
 * shared by all the tests, so init empties the relevant variables before every row. The last test
 * checks which warnings still get through after such a call.
 */
#include "WindowSystem.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTest>

#include <vector>

// Where the program is about to run natively on Wayland, it leaves out the buffers only OpenGL
// needs, unless the user chose some; anywhere else it changes nothing.
class TestWindowSystem : public QObject {
    Q_OBJECT

private slots:
    void init();
    void buffersLeftOut_data();
    void buffersLeftOut();
    void onlyTheRestatedChoiceIsQuiet();
};

namespace {

// A variable set by a row must be listed here, or it would leak into the rows after it.
const char *const Variables[] = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE",
                                 "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"};

void Call(const QStringList &arguments)
{
    std::vector<QByteArray> storage{"kreisbahnen"};
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    // As in main, a null pointer ends the array but is not counted: "-platform wayland" gives a
    // count of 3 and four pointers.
    argv.push_back(nullptr);
    LeaveOutGraphicsBuffersOnWayland(int(storage.size()), argv.data());
}

} // namespace

void TestWindowSystem::init()
{
    for (const char *variable : Variables)
        qunsetenv(variable);
}

void TestWindowSystem::buffersLeftOut_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("integration");

    // A null array stands for a variable that is not set at all.
    const QByteArray none("none"), unset;
    QTest::addRow("Wayland chosen") << QStringList{"QT_QPA_PLATFORM=wayland"} << QStringList{} << none;
    QTest::addRow("Wayland first, X11 after") << QStringList{"QT_QPA_PLATFORM=wayland;xcb"} << QStringList{} << none;
    QTest::addRow("Wayland with an option") << QStringList{"QT_QPA_PLATFORM=wayland:foo"} << QStringList{} << none;
    QTest::addRow("Wayland on the command line")
        << QStringList{"QT_QPA_PLATFORM=xcb"} << QStringList{"-platform", "wayland"} << none;
    QTest::addRow("a Wayland display, nothing chosen")
        << QStringList{"WAYLAND_DISPLAY=wayland-0"} << QStringList{} << none;
    QTest::addRow("a Wayland session, nothing chosen")
        << QStringList{"XDG_SESSION_TYPE=wayland"} << QStringList{} << none;
    QTest::addRow("the user's own integration")
        << QStringList{"QT_QPA_PLATFORM=wayland", "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=wayland-egl"} << QStringList{}
        << QByteArray("wayland-egl");
    QTest::addRow("X11 chosen") << QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=wayland-0"} << QStringList{}
                                << unset;
    QTest::addRow("X11 on the command line")
        << QStringList{"WAYLAND_DISPLAY=wayland-0"} << QStringList{"--platform", "xcb"} << unset;
    // The name begins with "wayland" yet expects no change, so matching by prefix alone would fail
    // here.
    QTest::addRow("the EGL plugin chosen") << QStringList{"QT_QPA_PLATFORM=wayland-egl"} << QStringList{} << unset;
    QTest::addRow("no display") << QStringList{} << QStringList{} << unset;
}

void TestWindowSystem::buffersLeftOut()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, integration);

    // The second section runs to the end of the string, so a value may itself contain an equals
    // sign.
    for (const QString &setting : environment)
        qputenv(qPrintable(setting.section(u'=', 0, 0)), setting.section(u'=', 1).toLocal8Bit());
    Call(arguments);
    QCOMPARE(qgetenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"), integration);
    // QCOMPARE takes a null and an empty array as equal, so a variable set to nothing is caught
    // only here.
    QCOMPARE(qEnvironmentVariableIsSet("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"), !integration.isNull());
}

void TestWindowSystem::onlyTheRestatedChoiceIsQuiet()
{
    qputenv("QT_QPA_PLATFORM", "wayland");
    Call({});
    // What Qt's Wayland plugin says about "none": both would fail the test if they came through.
    QTest::failOnWarning(QRegularExpression("client buffer integration"));
    const QLoggingCategory wayland("qt.qpa.wayland");
    qCWarning(wayland) << "Failed to load client buffer integration:" << QStringLiteral("none");
    qCWarning(wayland) << "Available client buffer integrations:" << QStringList{"wayland-egl"};
    // Anything else still reaches the terminal.
    QTest::ignoreMessage(QtWarningMsg, "Failed to load client buffer integration: \"other\"");
    // This text also matches the failing pattern above; the expected message takes precedence, and
    // the test fails if it never arrives.
    qCWarning(wayland) << "Failed to load client buffer integration:" << QStringLiteral("other");
    QTest::ignoreMessage(QtWarningMsg, "Available client buffer integrations: elsewhere");
    // Sent in the default category, so wording alone must not silence a message.
    qWarning("Available client buffer integrations: elsewhere");
}

// No application object is created, as Qt picks its platform while constructing one.
QTEST_APPLESS_MAIN(TestWindowSystem)
#include "tst_windowsystem.moc"
