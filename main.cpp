#include "StandardTexts.h"
#include "Unit1.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Without any display Qt's platform plugin aborts with a core dump; say plainly what is missing instead.
bool HasDisplay()
{
#if defined(Q_OS_LINUX)
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char *value = std::getenv(variable);
        if (value && *value)
            return true;
    }
    return false;
#else
    return true;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    if (!HasDisplay()) {
        std::fputs("Kreisbahnen needs a graphical desktop, but no display was found "
                   "(DISPLAY and WAYLAND_DISPLAY are unset).\n",
                   stderr);
        return 1;
    }
    QApplication application(argc, argv);
    LoadStandardTexts(application);
    TForm1 window;
    window.showMaximized();
    return application.exec();
}
