#include "WindowSystem.h"

#include "CommandLine.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Qt's own options -platform and -display (either also with two dashes), which win over the
// variables QT_QPA_PLATFORM and DISPLAY; null where not given.
const char *PlatformOption = nullptr;
const char *DisplayOption = nullptr;

void ReadQtOptions(int argc, char *argv[])
{
    PlatformOption = DisplayOption = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        const char *name = argv[i][0] == '-' && argv[i][1] == '-' ? argv[i] + 1 : argv[i];
        if (std::strcmp(name, "-platform") == 0)
            PlatformOption = argv[++i];
        else if (std::strcmp(name, "-display") == 0)
            DisplayOption = argv[++i];
    }
}

std::string Described(const char *variable, bool inGerman)
{
    const char *value = std::getenv(variable);
    return value && *value ? std::string(variable) + '=' + value
                           : std::string(variable) + (inGerman ? " nicht gesetzt" : " unset");
}

// The same sentence whether the program found nothing before Qt started or Qt's platform failed;
// the options and variables that decide it show the user where to look.
void SayNoDisplay()
{
    // In the language of the other texts on the command line.
    const bool inGerman = CommandLineInGerman();
    std::string where;
    if (PlatformOption)
        where = std::string("-platform ") + PlatformOption + ", ";
    else if (const char *platform = std::getenv("QT_QPA_PLATFORM"); platform && *platform)
        where = Described("QT_QPA_PLATFORM", inGerman) + ", ";
    where += DisplayOption ? std::string("-display ") + DisplayOption : Described("DISPLAY", inGerman);
    where += ", " + Described("WAYLAND_DISPLAY", inGerman);
    std::fprintf(stderr,
                 inGerman
                     ? "Kreisbahnen braucht eine grafische Arbeitsumgebung, aber es ließ sich keine erreichen (%s).\n"
                     : "Kreisbahnen needs a graphical desktop, but none could be reached (%s).\n",
                 where.c_str());
}

QtMessageHandler PreviousHandler = nullptr;

// Qt ends a failed platform start with this fatal message and an abort (a core dump, exit 134).
void CatchPlatformFailure(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg && message.contains(QLatin1String("no Qt platform plugin could be initialized"))) {
        SayNoDisplay();
        std::fflush(nullptr);
        // Halfway through the application object's constructor: no destructors, no atexit.
        std::_Exit(1);
    }
    PreviousHandler(type, context, message);
}

} // namespace

bool ChooseWindowSystem(int argc, char *argv[])
{
    PreviousHandler = qInstallMessageHandler(CatchPlatformFailure);
    ReadQtOptions(argc, argv);
    if (PickDisplayThatAnswers(PlatformOption, DisplayOption))
        return true;
    SayNoDisplay();
    return false;
}

namespace {

// The platform Qt will try first, as far as it can be told before the application object:
// the command line's, else QT_QPA_PLATFORM's first choice, else Wayland in a Wayland session.
QByteArray FirstPlatform(int argc, char *argv[])
{
    ReadQtOptions(argc, argv);
    QByteArray chosen = PlatformOption && *PlatformOption ? QByteArray(PlatformOption) : qgetenv("QT_QPA_PLATFORM");
    if (chosen.isEmpty()) {
        const bool waylandSession = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                                    || !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")
                                    || qgetenv("XDG_SESSION_TYPE") == "wayland";
        return waylandSession ? QByteArray("wayland") : QByteArray();
    }
    // "wayland;xcb", "wayland:option": the name of the first.
    return chosen.split(';').constFirst().split(':').constFirst().trimmed();
}

QtMessageHandler HandlerBeforeBuffers = nullptr;

// Qt answers "none" with two warnings, that it loaded no such integration and which it has:
// both only restate the choice made here. Every other message passes.
void QuietAboutNoBuffers(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool restatesChoice = type == QtWarningMsg && context.category
                                && std::strcmp(context.category, "qt.qpa.wayland") == 0
                                && (message == QLatin1String("Failed to load client buffer integration: \"none\"")
                                    || message.startsWith(QLatin1String("Available client buffer integrations:")));
    if (!restatesChoice)
        HandlerBeforeBuffers(type, context, message);
}

} // namespace

void LeaveOutGraphicsBuffersOnWayland(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION") || FirstPlatform(argc, argv) != "wayland")
        return;
    qputenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none");
    if (!HandlerBeforeBuffers)
        HandlerBeforeBuffers = qInstallMessageHandler(QuietAboutNoBuffers);
}
