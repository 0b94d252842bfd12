/*
 * Checks the command line before any application object exists and tells the caller either to end
 * with an exit code or to go on, perhaps with a pace. A local parser is taught the program's
 * options and Qt's own, the latter just so that they are not reported as unknown; argv itself is
 * left unchanged. Errors go to stderr with code 2, help and version to stdout with code 0, and the
 * system's language picks the set of texts. Parse errors come first, then a bad pace, then help,
 * then version.
 */
#include "CommandLine.h"

#include "RunPace.h"

#include <QCommandLineParser>
#include <QLocale>
#include <QStringList>

#include <charconv>
#include <cstdio>

namespace {

// Qt's own options, which QGuiApplication, QApplication and the X11 plugin take from the command
// line: they are passed on untouched.
const QStringList QtOptionsWithValue{"platform",
                                     "platformpluginpath",
                                     "platformtheme",
                                     "plugin",
                                     "qwindowgeometry",
                                     "geometry",
                                     "qwindowicon",
                                     "icon",
                                     "qwindowtitle",
                                     "title",
                                     "session",
                                     "style",
                                     "stylesheet",
                                     "display",
                                     "name",
                                     "visual",
                                     "qmljsdebugger"};
// These take no value. The two lists must stay apart: an option listed with a value also claims
// the argument after it, as -platform does with xcb.
const QStringList QtFlags{"reverse", "testability", "widgetcount", "nograb", "dograb"};

// The messages of one language, as UTF-8. The same calls fill in both languages, so a placeholder
// number must mean the same in each.
struct Texts {
    // %1 and %2 are the limits of the pace, %3 is the default.
    const char *help;
    const char *unknownOption;
    const char *missingValue;
    // %1 is the option, %2 the rejected value, %3 and %4 the limits. The numbers, not their order
    // in the sentence, decide what goes where, so a translation may rearrange them.
    const char *badPace;
};

// The members are filled by position, so the texts must keep the order of the struct; a comma ends
// a text, and adjacent literals without one are joined.
const Texts English{"Usage: kreisbahnen [options]\n"
                    "Flies a satellite once round the Earth on a circular orbit and shows its speed and period.\n"
                    "\n"
                    "Options:\n"
                    "  -h, --help            Show this help and exit.\n"
                    "  -v, --version         Show the version and exit.\n"
                    "  --steps-per-second=N  Fly N steps a second, a whole number from %1 to %2;\n"
                    "                        0 flies as fast as the computer allows. Unless given: %3,\n"
                    "                        the same pace on every computer.\n"
                    "\n"
                    "Qt's own options, such as -platform, -display and -style, are passed on to Qt.\n",
                    "kreisbahnen: unknown option '%1'; 'kreisbahnen --help' lists the options.\n",
                    "kreisbahnen: the option '%1' needs a value; 'kreisbahnen --help' lists the options.\n",
                    "kreisbahnen: the option '%1' takes a whole number from %3 to %4, not '%2'; "
                    "'kreisbahnen --help' lists the options.\n"};

const Texts German{"Aufruf: kreisbahnen [Optionen]\n"
                   "Fliegt einen Satelliten auf einer Kreisbahn einmal um die Erde und zeigt seine Geschwindigkeit und "
                   "Umlaufdauer.\n"
                   "\n"
                   "Optionen:\n"
                   "  -h, --help            Diese Hilfe zeigen und beenden.\n"
                   "  -v, --version         Die Version zeigen und beenden.\n"
                   "  --steps-per-second=N  N Schritte pro Sekunde fliegen, eine ganze Zahl von %1 bis %2;\n"
                   "                        0 fliegt so schnell, wie der Rechner kann. Ohne die Option: %3,\n"
                   "                        auf jedem Rechner gleich schnell.\n"
                   "\n"
                   "Qts eigene Optionen wie -platform, -display und -style gehen an Qt weiter.\n",
                   "kreisbahnen: unbekannte Option „%1“; „kreisbahnen --help“ nennt die Optionen.\n",
                   "kreisbahnen: die Option „%1“ braucht einen Wert; „kreisbahnen --help“ nennt die Optionen.\n",
                   "kreisbahnen: die Option „%1“ nimmt eine ganze Zahl von %3 bis %4, nicht „%2“; "
                   "„kreisbahnen --help“ nennt die Optionen.\n"};

const Texts &UserTexts()
{
    // Both sets live as long as the program, so the reference stays valid.
    return CommandLineInGerman() ? German : English;
}

void Print(std::FILE *stream, const QString &text)
{
    // Writes UTF-8 and adds no line break: each text brings its own.
    std::fputs(text.toUtf8().constData(), stream);
}

// The argument as the user wrote it whose option name is name ("-x", "--x" or "-x=value").
QString WrittenAs(const QStringList &arguments, const QString &name)
{
    // The first argument is the program's name, so the search starts after it.
    for (const QString &argument : arguments.mid(1)) {
        // Cuts off a value: "--speed=3" is compared, and returned, as "--speed".
        QString option = argument.section(u'=', 0, 0);
        if (option.startsWith(u'-') && option.mid(option.startsWith(QLatin1String("--")) ? 2 : 1) == name)
            return option;
    }
    // Where no argument matches, the name is shown with one dash.
    return u'-' + name;
}

// A whole number from FewestStepsPerSecond to MostStepsPerSecond, digits only, or nothing.
std::optional<int> StepsPerSecond(const QString &text)
{
    // Kept in a variable because the pointers below reach into its buffer.
    const QByteArray digits = text.toUtf8();
    const char *end = digits.constData() + digits.size();
    int value = -1;
    const auto [stop, error] = std::from_chars(digits.constData(), end, value);
    // Three things can go wrong: no number or one too large for int sets the error, trailing
    // characters leave stop short of the end ("60fps" stops at the "f"), and the rest is a matter
    // of range. from_chars skips no leading blanks and takes no plus sign, so " 60" and "+60" fail
    // as well.
    if (error != std::errc() || stop != end || value < FewestStepsPerSecond || value > MostStepsPerSecond)
        return std::nullopt;
    return value;
}

} // namespace

CommandLineAnswer AnswerCommandLine(int argc, char *argv[])
{
    // Without an application object QCoreApplication::arguments() is not available, so argv is
    // decoded here. The program's name stays in front, where parse() expects it.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    // Qt's options have one dash and whole words: -platform, not -p -l -a ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{"h", "help"});
    const QCommandLineOption version(QStringList{"v", "version"});
    // The value name "N" is what makes the parser expect a value; with an empty one the option
    // would be a plain flag.
    const QCommandLineOption pace(QStringLiteral("steps-per-second"), QString(), QStringLiteral("N"));
    parser.addOptions({help, version, pace});
    // Registered merely to be recognised: their values are not looked at here.
    for (const QString &name : QtOptionsWithValue)
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    for (const QString &name : QtFlags)
        parser.addOption(QCommandLineOption(name));

    const Texts &texts = UserTexts();
    // parse() only reports failure, whereas process() would print its own message and exit.
    if (!parser.parse(arguments)) {
        // An option of its own has no value only when it stands last.
        const QStringList unknown = parser.unknownOptionNames();
        // Only the first unknown option is named, which keeps the error to one line.
        if (!unknown.isEmpty())
            Print(stderr, QString::fromUtf8(texts.unknownOption).arg(WrittenAs(arguments, unknown.first())));
        else
            Print(stderr, QString::fromUtf8(texts.missingValue).arg(arguments.last()));
        return {2, std::nullopt};
    }
    // A wrong pace is an error as an unknown option is, whatever else the command line asks.
    std::optional<int> stepsPerSecond;
    // Without the option the pace stays empty, so the caller can tell "not given" from an explicit
    // 0.
    if (parser.isSet(pace)) {
        // If the option is repeated, value() gives the last one: 5 and then 9 flies at 9.
        stepsPerSecond = StepsPerSecond(parser.value(pace));
        if (!stepsPerSecond) {
            // All four arguments go into one arg() call, which replaces them in a single pass: a
            // "%3" typed by the user as the value is printed as it is, not filled in.
            Print(stderr, QString::fromUtf8(texts.badPace)
                              .arg(WrittenAs(arguments, pace.names().first()), parser.value(pace),
                                   QString::number(FewestStepsPerSecond), QString::number(MostStepsPerSecond)));
            return {2, std::nullopt};
        }
    }
    // Asked before the version, so --help together with --version prints the help alone.
    if (parser.isSet(help)) {
        Print(stdout, QString::fromUtf8(texts.help)
                          .arg(QString::number(FewestStepsPerSecond), QString::number(MostStepsPerSecond),
                               QString::number(DefaultRunPace)));
        return {0, std::nullopt};
    }
    if (parser.isSet(version)) {
        // The version macro has to be a string literal, as it is joined with its neighbours at
        // compile time.
        Print(stdout, QStringLiteral("kreisbahnen " KREISBAHNEN_VERSION "\n"));
        return {0, std::nullopt};
    }
    // No exit code means that the program goes on.
    return {std::nullopt, stepsPerSecond};
}

bool CommandLineInGerman()
{
    // Only the first preference counts: "de-AT" gives German, while "en-US" followed by "de" gives
    // English. An empty list yields an empty string and so English.
    return QLocale::system().uiLanguages().value(0).startsWith(QLatin1String("de"));
}
