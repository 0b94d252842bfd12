/*
 * Saves a byte array in one go and turns each failure into a sentence for the user. The path is
 * checked first, so that a missing folder or a name already taken by a folder gets its own reason.
 * What fails later, in opening, writing or committing, is explained from errno. Either way the
 * reason ends up in a FileNotWritten, whose text is put together here.
 */
#include "WholeFile.h"

#include "TextConversion.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace {

// Why a file could not be made or written there, from the system's error number.
QString Reason(int error, const QString &folder, bool opening)
{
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
        // Also reached with error 0, when the failing call left errno untouched; only then does
        // the step that failed decide the wording.
        return opening ? QStringLiteral("im Ordner %1 lässt sich keine Datei anlegen").arg(QuotedFileName(folder))
                       : QStringLiteral("die Datei ließ sich nicht zu Ende schreiben");
    }
}

QString NotWrittenMessage(const QString &what, const QString &fileName, const QString &reason)
{
    // One arg() call fills all three places in a single pass, so a file name containing "%3" is
    // kept as it is.
    return QStringLiteral("%1 konnte nicht gespeichert werden: %2, denn %3")
        .arg(what, QuotedFileName(QFileInfo(fileName).absoluteFilePath()), reason);
}

} // namespace

QString QuotedFileName(const QString &path)
{
    return QuotedText(QDir::toNativeSeparators(path), u'„', u'“');
}

FileNotWritten::FileNotWritten(const QString &what, const QString &fileName, const QString &reason)
    : std::runtime_error(NotWrittenMessage(what, fileName, reason).toStdString())
{
}

void WriteWholeFile(const QByteArray &contents, const QString &fileName, const QString &what)
{
    const QFileInfo target(fileName);
    // A bare name such as "a.csv" resolves to the current folder here.
    const QFileInfo folder(target.absolutePath());
    if (!folder.exists())
        throw FileNotWritten(what, fileName,
                             QStringLiteral("den Ordner %1 gibt es nicht").arg(QuotedFileName(folder.filePath())));
    if (!folder.isDir())
        throw FileNotWritten(what, fileName,
                             QStringLiteral("%1 ist kein Ordner").arg(QuotedFileName(folder.filePath())));
    if (target.isDir())
        throw FileNotWritten(what, fileName, QStringLiteral("unter diesem Namen steht schon ein Ordner"));
    if (target.exists() && !target.isWritable())
        throw FileNotWritten(what, fileName, QStringLiteral("die Datei, die schon dort steht, ist schreibgeschützt"));

    QSaveFile file(fileName);
    // Cleared so that an error number left by an earlier call isn't reported as the reason.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        // Copied before the message is built, since the calls that build it may change errno.
        const int error = errno;
        throw FileNotWritten(what, fileName, Reason(error, folder.filePath(), true));
    }
    errno = 0;
    // Left uncommitted, the temporary file is removed with the QSaveFile.
    if (file.write(contents) != contents.size() || !file.commit()) {
        const int error = errno;
        throw FileNotWritten(what, fileName, Reason(error, folder.filePath(), false));
    }
}
