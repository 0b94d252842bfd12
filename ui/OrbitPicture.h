#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <stdexcept>

// What the readouts show beside the picture; empty where a readout shows nothing.
struct Readouts {
    QString Altitude; // the altitude field's text, in km
    QString Speed;
    QString Period;
};

// The name a save suggests, "Kreisbahn 800 km.png", from the altitude field's text; where that
// text is no altitude (pasted text the field kept), "Kreisbahn.png", so that nothing pasted can
// make the name point into another folder.
QString SuggestedPictureName(const QString &altitudeText, const QString &decimalSeparator);

// What the picture shows, in one sentence or a few: its title ("Kreisbahn in 800 km Höhe") and
// the readouts shown. The saved picture carries it as its description, and a screen reader hears
// it on the drawing area.
QString PictureDescription(const Readouts &readouts, const QString &decimalSeparator);

// A file's name or path as the messages about saving quote it: „…“, with the system's separators.
QString QuotedFileName(const QString &path);

// Writes what a teacher would note under the picture into it as texts that image viewers show:
// a title, a description and the readouts, each under its German name ("Höhe",
// "Geschwindigkeit", "Umlaufdauer") and exactly as shown. Only an altitude that reads as one
// is named.
void DescribePicture(QImage &picture, const Readouts &readouts, const QString &decimalSeparator);

// A picture that could not be saved; what() is the German sentence the user sees, in UTF-8.
class PictureNotSaved : public std::runtime_error {
public:
    explicit PictureNotSaved(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// Writes the picture as a PNG file under that name: first to a temporary file in the same
// folder, then renamed, so that a failure leaves neither a half-written file nor a changed old
// one. Throws PictureNotSaved naming the file and the reason.
void WritePicture(const QImage &picture, const QString &fileName);

// Writes the contents as a file the same way, for any document: a failure throws
// PictureNotSaved saying "<what> konnte nicht gespeichert werden: …" ("Die Tabelle", say).
void WriteWholeFile(const QByteArray &contents, const QString &fileName, const QString &what);
