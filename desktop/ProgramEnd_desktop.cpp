#include "ProgramEnd.h"

// The event loop returns and main with it: nothing to prepare.
void PrepareProgramEnd(QGuiApplication &) {}
