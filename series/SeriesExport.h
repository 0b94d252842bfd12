#pragma once

#include <QByteArray>
#include <QString>

class MeasurementSeries;
class QMimeData;

// The series taken away: to a spreadsheet or a word processor.

// The header and the rows, tab-separated, one line each, the numbers bare with the locale's
// decimal separator: pasted into a spreadsheet of that locale they are numbers.
QString SeriesPlainText(const MeasurementSeries &series);
// The same as an HTML table, its numbers as bare as the plain text's: a spreadsheet that takes the
// HTML reads each as a number, in any language.
QString SeriesHtml(const MeasurementSeries &series);
// Both, for the clipboard.
QMimeData *SeriesMimeData(const MeasurementSeries &series);

// As a German spreadsheet reads a CSV file: UTF-8 with a byte order mark (without one, a
// spreadsheet takes the "ö" of "Höhe" for two Latin-1 characters), fields separated by
// semicolons, the locale's decimal separator, lines ended by CR LF.
QByteArray SeriesCsv(const MeasurementSeries &series);

// Written whole or not at all; a failure throws FileNotWritten with the German sentence.
void SaveSeriesCsv(const MeasurementSeries &series, const QString &fileName);
