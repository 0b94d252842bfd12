#pragma once

#include <optional>

// Answers the usual options before any window system is needed: -h/--help and -v/--version print
// and end the program with 0; an option that is neither these nor one of Qt's own (-platform,
// -display, -style ...) ends it with a one-line error and 2. Texts in German under a German
// locale, in English otherwise.
//
// Returns the exit code when the program should end, nothing when it should start.
std::optional<int> AnswerCommandLine(int argc, char *argv[]);
