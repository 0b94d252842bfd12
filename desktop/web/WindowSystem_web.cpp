#include "WindowSystem.h"

// In the browser the page is the window system: Qt's platform is always the page's canvas, and
// where the page runs at all, it answers.
bool ChooseWindowSystem(int, char *[])
{
    return true;
}

void LeaveOutGraphicsBuffersOnWayland(int, char *[]) {}
