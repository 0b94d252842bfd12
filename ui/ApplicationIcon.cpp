/*
 * Looks the application's icon up in the desktop theme by its id, with compiled-in PNGs as
 * fallback.
 */
#include "ApplicationIcon.h"

#include <QSize>
#include <QString>

QIcon ApplicationIcon()
{
    QIcon compiledIn;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        compiledIn.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QString::fromLatin1(ApplicationId), compiledIn);
}
