#include "DesktopSetUp.h"

#include "Accessibility.h"
#include "ApplicationIcon.h"
#include "BundledFonts.h"
#include "FocusReturn.h"
#include "PageAccessibility.h"
#include "ProgramEnd.h"
#include "QtTranslations.h"
#include "TextDrags.h"

#include <QApplication>
#include <QString>

void SetUpDesktop(QApplication &application)
{
    // Desktops find the window's entry by this name (on Wayland it is the window's app id); it
    // must be known before the window is created.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(ApplicationId));
    InstallAccessibleInterfaces();
    ConnectPageAccessibility();
    LoadQtTranslations(application);
    LoadBundledFonts();
    PrepareProgramEnd(application);
    PrepareFocusReturn(application);
    KeepDragsFromStarting();
}
