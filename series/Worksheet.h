#pragma once

#include <QByteArray>
#include <QString>

class MeasurementSeries;

// The printed worksheet a teacher hands out.

// One A4 page to hand out: title, lines for name and date, the orbits side by side, the table
// and the diagram of Kepler's third law.
QByteArray SeriesWorksheetPdf(const MeasurementSeries &series);

// Written whole or not at all; a failure throws PictureNotSaved with the German sentence.
void SaveSeriesWorksheet(const MeasurementSeries &series, const QString &fileName);
