#include "ApplicationIcon.h"

#include <QSize>
#include <QString>

// The compiled-in icons live in this static library; registered once, before the first use.
static void RegisterIcons()
{
    Q_INIT_RESOURCE(icons);
}

QIcon ApplicationIcon()
{
    static const bool registered = (RegisterIcons(), true);
    Q_UNUSED(registered);
    QIcon compiledIn;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        compiledIn.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QString::fromLatin1(ApplicationId), compiledIn);
}
