#include "BundledFonts.h"

#include <QFontDatabase>
#include <QString>

void LoadBundledFonts()
{
    // The browser offers a program none of the system's fonts: the layout's font comes along.
    // Liberation Sans has the metrics the layout was drawn with.
    for (const QString &face :
         {QStringLiteral(":/fonts/LiberationSans-Regular.ttf"), QStringLiteral(":/fonts/LiberationSans-Bold.ttf")})
        QFontDatabase::addApplicationFont(face);
}
