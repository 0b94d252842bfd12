/*
 * Derives a picture's suggested file name, its embedded texts and its PNG bytes from the readouts
 * and the image. One check decides throughout whether the altitude text may be quoted: it must
 * parse as a number, or the wording falls back to a form without it. Saving adds no texts itself,
 * so DescribePicture has to run on the image before WritePicture.
 */
#include "OrbitPicture.h"

#include "TextConversion.h"
#include "WholeFile.h"

#include <QBuffer>
#include <QImageWriter>

namespace {

// The altitude as the field shows it, where it reads as one; empty for any other text.
QString ReadableAltitude(const QString &altitudeText, const QString &decimalSeparator)
{
    // The parse serves only as a test: its number is dropped and the field's own spelling
    // returned, less outer spaces. Exceptions other than ConversionError pass through to the
    // caller.
    try {
        TextToReal(altitudeText, decimalSeparator);
    } catch (const ConversionError &) {
        return {};
    }
    return altitudeText.trimmed();
}

} // namespace

QString SuggestedPictureName(const QString &altitudeText, const QString &decimalSeparator)
{
    const QString altitude = ReadableAltitude(altitudeText, decimalSeparator);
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
    QString description = PictureTitle(ReadableAltitude(readouts.Altitude, decimalSeparator)) + u'.';
    // Each further sentence brings its own leading space, so an empty readout leaves no gap:
    // altitude 800 alone gives "Kreisbahn in 800 km Höhe."
    if (!readouts.Speed.isEmpty())
        description += QStringLiteral(" Geschwindigkeit: %1.").arg(readouts.Speed.trimmed());
    if (!readouts.Period.isEmpty())
        description += QStringLiteral(" Umlaufdauer (h : m : s): %1.").arg(readouts.Period.trimmed());
    return description;
}

void DescribePicture(QImage &picture, const Readouts &readouts, const QString &decimalSeparator)
{
    const QString altitude = ReadableAltitude(readouts.Altitude, decimalSeparator);
    if (!altitude.isEmpty())
        picture.setText(QStringLiteral("Höhe"), altitude + QStringLiteral(" km"));
    // Stored untrimmed, unlike in the description; an empty readout adds no key.
    if (!readouts.Speed.isEmpty())
        picture.setText(QStringLiteral("Geschwindigkeit"), readouts.Speed);
    if (!readouts.Period.isEmpty())
        picture.setText(QStringLiteral("Umlaufdauer"), readouts.Period);
    picture.setText(QStringLiteral("Title"), PictureTitle(altitude));
    picture.setText(QStringLiteral("Description"), PictureDescription(readouts, decimalSeparator));
}

QByteArray PicturePng(const QImage &picture, const QString &fileName)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The buffer writes straight into png, which must therefore outlive it. The file name serves
    // only the error text; nothing is opened here.
    if (QImageWriter writer(&buffer, "png"); !writer.write(picture))
        throw FileNotWritten(QStringLiteral("Das Bild"), fileName,
                             QStringLiteral("das Bild ließ sich nicht als PNG anlegen"));
    return png;
}

void WritePicture(const QImage &picture, const QString &fileName)
{
    // Made in memory first: the file is then written in one go, and a picture that cannot be
    // made never touches the folder.
    WriteWholeFile(PicturePng(picture, fileName), fileName, QStringLiteral("Das Bild"));
}
