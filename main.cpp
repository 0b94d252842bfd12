/*
 * Answers the command line first; only without an exit code does it choose the window system and
 * open the window.
 */
#include "CommandLine.h"
#include "DesktopSetUp.h"
#include "OrbitRun.h"
#include "Unit1.h"
#include "WindowSystem.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const CommandLineAnswer commandLine = AnswerCommandLine(argc, argv);
    if (commandLine.ExitCode)
        return *commandLine.ExitCode;
    if (commandLine.StepsPerSecond)
        SetRunPace(*commandLine.StepsPerSecond);
    if (!ChooseWindowSystem(argc, argv))
        return 1;
    LeaveOutGraphicsBuffersOnWayland(argc, argv);
    // Both calls above may set environment variables, so they precede Qt's start.
    QApplication application(argc, argv);
    SetUpDesktop(application);
    TForm1 window;
    window.showMaximized();
    return application.exec();
}
