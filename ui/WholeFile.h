#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// A file's name or path as the messages about saving quote it: „…“, with the system's separators.
QString QuotedFileName(const QString &path);

// A document that could not be written; what() is the German sentence the user sees, in UTF-8:
// "<what> konnte nicht gespeichert werden: „<file>“, denn <reason>".
class FileNotWritten : public std::runtime_error {
public:
    FileNotWritten(const QString &what, const QString &fileName, const QString &reason);
};

// Writes the contents as a file under that name: first to a temporary file in the same folder,
// then renamed, so that a failure leaves neither a half-written file nor a changed old one.
// Throws FileNotWritten naming what was to be saved ("Die Tabelle", say), the file and the reason.
void WriteWholeFile(const QByteArray &contents, const QString &fileName, const QString &what);
