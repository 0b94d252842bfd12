#pragma once

#include <optional>

// What the command line asks of the program.
struct CommandLineAnswer {
    // The exit code when the program should end at once.
    std::optional<int> ExitCode;
    // The pace of a run, from --steps-per-second=N (0: as fast as the machine allows).
    std::optional<int> StepsPerSecond;
};

// Answers the usual options before any window system is needed: -h/--help and -v/--version print
// and end the program with 0; an option that is neither these nor --steps-per-second=N nor one
// of Qt's own (-platform, -display, -style ...), or a pace that is not a whole number from
// FewestStepsPerSecond to MostStepsPerSecond (RunPace.h), ends it with a one-line error and 2.
// Texts in German under a German locale, in English otherwise.
CommandLineAnswer AnswerCommandLine(int argc, char *argv[]);

// Whether the program's texts on the command line are German: under a German locale, the language
// Qt's own texts are loaded for too. Needs no application object.
bool CommandLineInGerman();
