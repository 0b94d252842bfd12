#include "BundledFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>

void LoadBundledFonts()
{
    // The browser offers a program none of the system's fonts: the layout's font comes along.
    // Liberation Sans has the metrics the layout was drawn with, and is every window's font, the
    // only one the program has.
    for (const QString &face :
         {QStringLiteral(":/fonts/LiberationSans-Regular.ttf"), QStringLiteral(":/fonts/LiberationSans-Bold.ttf")})
        QFontDatabase::addApplicationFont(face);
    QGuiApplication::setFont(QFont(QStringLiteral("Liberation Sans")));
}
