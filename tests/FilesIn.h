#pragma once

#include <QDir>
#include <QStringList>

// Everything a folder holds, hidden and system entries too (a save's temporary file, a socket, a
// broken link), by name: what a failed save must not leave behind.
inline QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
