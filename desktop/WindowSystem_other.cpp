#include "WindowSystem.h"

// Without X11 there is one window system, and Qt's platform reports itself when it cannot start.
bool PickDisplayThatAnswers(const char *, const char *)
{
    return true;
}
