#pragma once

#include <QImage>
#include <QString>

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

// Writes what a teacher would note under the picture into it as texts that image viewers show:
// a title, a description and the readouts, each under its German name ("Höhe",
// "Geschwindigkeit", "Umlaufdauer") and exactly as shown. Only an altitude that reads as one
// is named.
void DescribePicture(QImage &picture, const Readouts &readouts, const QString &decimalSeparator);

// The picture as a PNG file's bytes, for the file of that name. Throws FileNotWritten naming the
// file and the reason where it cannot be made.
QByteArray PicturePng(const QImage &picture, const QString &fileName);

// Writes the picture as a PNG file under that name, whole or not at all (WriteWholeFile). Throws
// FileNotWritten naming the file and the reason.
void WritePicture(const QImage &picture, const QString &fileName);
