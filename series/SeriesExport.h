#pragma once

#include <QByteArray>
#include <QString>

class MeasurementSeries;
class QMimeData;

// The series taken away: to a spreadsheet, a word processor or a printed worksheet.

// The header and the rows, tab-separated, one line each, the numbers bare with the locale's
// decimal separator: pasted into a spreadsheet of that locale they are numbers.
QString SeriesPlainText(const MeasurementSeries &series);
// The same as an HTML table, its numbers as the window's table shows them.
QString SeriesHtml(const MeasurementSeries &series);
// Both, for the clipboard.
QMimeData *SeriesMimeData(const MeasurementSeries &series);

// As a German spreadsheet reads a CSV file: UTF-8 with a byte order mark (without one, a
// spreadsheet takes the "ö" of "Höhe" for two Latin-1 characters), fields separated by
// semicolons, the locale's decimal separator, lines ended by CR LF.
QByteArray SeriesCsv(const MeasurementSeries &series);

// One A4 page to hand out: title, lines for name and date, the orbits side by side, the table
// and the diagram of Kepler's third law.
QByteArray SeriesWorksheetPdf(const MeasurementSeries &series);

// Written whole or not at all; a failure throws FileNotWritten with the German sentence.
void SaveSeriesCsv(const MeasurementSeries &series, const QString &fileName);
void SaveSeriesWorksheet(const MeasurementSeries &series, const QString &fileName);
