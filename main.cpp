#include "CommandLine.h"
#include "DesktopSetUp.h"
#include "Unit1.h"
#include "WindowSystem.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (const std::optional<int> exitCode = AnswerCommandLine(argc, argv))
        return *exitCode;
    if (!ChooseWindowSystem(argc, argv))
        return 1;
    LeaveOutGraphicsBuffersOnWayland(argc, argv);
    QApplication application(argc, argv);
    SetUpDesktop(application);
    TForm1 window;
    window.showMaximized();
    return application.exec();
}
