/*
 * Names a picture of an orbit, attaches texts to it and writes it to disk. The altitude is used
 * only where it reads as a number; otherwise names and titles fall back to a wording without it.
 * WritePicture encodes in memory and passes the bytes to WriteWholeFile, which checks the target,
 * writes and commits. Failures found on that way end in Fail, which throws PictureNotSaved with a
 * finished German sentence, so callers must be ready to catch it.
 */
#include "OrbitPicture.h"

#include "TextConversion.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <cerrno>

namespace {

// The altitude as the field shows it, where it reads as one; empty for any other text.
QString ReadableAltitude(const QString &altitudeText, const QString &decimalSeparator)
{
    // Called only to see whether it throws: the number is dropped, and the text goes back as
    // typed, merely trimmed.
    try {
        TextToReal(altitudeText, decimalSeparator);
    } catch (const ConversionError &) {
        return {};
    }
    return altitudeText.trimmed();
}

// Why a file could not be made or written there, from the system's error number.
QString Reason(int error, const QString &folder, bool opening)
{
    // Each reason is a main clause without a full stop, since Fail puts it behind "denn".
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("in den Ordner %1 darf nicht geschrieben werden").arg(QuotedFileName(folder));
    case EROFS:
        return QStringLiteral("der Ordner %1 ist schreibgeschützt").arg(QuotedFileName(folder));
    case ENOSPC:
#ifdef EDQUOT // a quota: not on Windows
    case EDQUOT:
#endif
        return QStringLiteral("auf dem Datenträger ist nicht genug Platz");
    case EFBIG:
        return QStringLiteral("die Datei wäre größer, als dort erlaubt ist");
    case ENAMETOOLONG:
        return QStringLiteral("der Name ist zu lang");
    default:
        // Also where an error number of 0 lands, when the system gave no cause; opening tells
        // which of the two steps failed.
        return opening ? QStringLiteral("im Ordner %1 lässt sich keine Datei anlegen").arg(QuotedFileName(folder))
                       : QStringLiteral("die Datei ließ sich nicht zu Ende schreiben");
    }
}

[[noreturn]] void Fail(const QString &what, const QString &fileName, const QString &reason)
{
    // All three texts go in with one arg() call, so a "%2" within a file name stays as it is;
    // chained calls would fill it in. The absolute path shows the folder even for a relative name.
    throw PictureNotSaved(QStringLiteral("%1 konnte nicht gespeichert werden: %2, denn %3")
                              .arg(what, QuotedFileName(QFileInfo(fileName).absoluteFilePath()), reason));
}

} // namespace

QString QuotedFileName(const QString &path)
{
    return QuotedText(QDir::toNativeSeparators(path), u'„', u'“');
}

QString SuggestedPictureName(const QString &altitudeText, const QString &decimalSeparator)
{
    const QString altitude = ReadableAltitude(altitudeText, decimalSeparator);
    // "800" gives "Kreisbahn 800 km.png"; an unreadable altitude gives the bare name.
    return altitude.isEmpty() ? QStringLiteral("Kreisbahn.png") : QStringLiteral("Kreisbahn %1 km.png").arg(altitude);
}

namespace {

QString PictureTitle(const QString &altitude)
{
    return altitude.isEmpty() ? QStringLiteral("Kreisbahn um die Erde")
                              : QStringLiteral("Kreisbahn in %1 km Höhe").arg(altitude);
}

} // namespace

QString PictureDescription(const Readouts &readouts, const QString &decimalSeparator)
{
    // The title sentence is always there, the others only for readouts that are filled: altitude
    // "800" alone gives "Kreisbahn in 800 km Höhe."
    QString description = PictureTitle(ReadableAltitude(readouts.Altitude, decimalSeparator)) + u'.';
    if (!readouts.Speed.isEmpty())
        description += QStringLiteral(" Geschwindigkeit: %1.").arg(readouts.Speed.trimmed());
    if (!readouts.Period.isEmpty())
        description += QStringLiteral(" Umlaufdauer (h : m : s): %1.").arg(readouts.Period.trimmed());
    return description;
}

// Must run before WritePicture, as the PNG writer takes the texts from the image. Title and
// Description are set in every case, under the keywords that PNG itself defines.
void DescribePicture(QImage &picture, const Readouts &readouts, const QString &decimalSeparator)
{
    const QString altitude = ReadableAltitude(readouts.Altitude, decimalSeparator);
    if (!altitude.isEmpty())
        picture.setText(QStringLiteral("Höhe"), altitude + QStringLiteral(" km"));
    if (!readouts.Speed.isEmpty())
        picture.setText(QStringLiteral("Geschwindigkeit"), readouts.Speed);
    if (!readouts.Period.isEmpty())
        picture.setText(QStringLiteral("Umlaufdauer"), readouts.Period);
    picture.setText(QStringLiteral("Title"), PictureTitle(altitude));
    picture.setText(QStringLiteral("Description"), PictureDescription(readouts, decimalSeparator));
}

void WritePicture(const QImage &picture, const QString &fileName)
{
    // Made in memory first: the file is then written in one go, and a picture that cannot be
    // made never touches the folder.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (QImageWriter writer(&buffer, "png"); !writer.write(picture))
        Fail(QStringLiteral("Das Bild"), fileName, QStringLiteral("das Bild ließ sich nicht als PNG anlegen"));
    WriteWholeFile(png, fileName, QStringLiteral("Das Bild"));
}

void WriteWholeFile(const QByteArray &contents, const QString &fileName, const QString &what)
{
    // These checks come before the file is opened because each can name its cause more exactly
    // than an error number would.
    const QFileInfo target(fileName);
    const QFileInfo folder(target.absolutePath());
    // Asked before isDir(), which is false for a missing folder too and would call it "kein
    // Ordner".
    if (!folder.exists())
        Fail(what, fileName, QStringLiteral("den Ordner %1 gibt es nicht").arg(QuotedFileName(folder.filePath())));
    if (!folder.isDir())
        Fail(what, fileName, QStringLiteral("%1 ist kein Ordner").arg(QuotedFileName(folder.filePath())));
    if (target.isDir())
        Fail(what, fileName, QStringLiteral("unter diesem Namen steht schon ein Ordner"));
    if (target.exists() && !target.isWritable())
        Fail(what, fileName, QStringLiteral("die Datei, die schon dort steht, ist schreibgeschützt"));

    // Writes to a temporary file that takes the target's place only at commit(), so a file already
    // there stays whole if writing fails.
    QSaveFile file(fileName);
    // Cleared first, since calls that succeed need not reset it and an older error would pass for
    // the reason.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        // Copied at once: building the message may itself change errno.
        const int error = errno;
        Fail(what, fileName, Reason(error, folder.filePath(), true));
    }
    // Cleared anew for the second step. A short write counts as a failure, and the || then keeps
    // commit() from putting the incomplete file in place.
    errno = 0;
    // Left uncommitted, the temporary file is removed with the QSaveFile.
    if (file.write(contents) != contents.size() || !file.commit()) {
        const int error = errno;
        Fail(what, fileName, Reason(error, folder.filePath(), false));
    }
}
