#pragma once

#include <QByteArray>
#include <QString>

class MeasurementSeries;

// The printed worksheets a teacher hands out: A4, as many pages as the rows need, no text
// smaller than 8 pt.

enum class WorksheetKind {
    // The measured columns filled in, the computed ones left for the pupils, an empty grid to plot
    // T² over r³ on, and the tasks with room to write.
    Pupils,
    // Every column, the points and their line with its slope, and the tasks' answers.
    Solution,
};

// "Arbeitsblatt Kreisbahnen (Schülerblatt).pdf" or "… (Lösungsblatt).pdf": the name says which.
QString WorksheetFileName(WorksheetKind kind);

QByteArray SeriesWorksheetPdf(const MeasurementSeries &series, WorksheetKind kind);

// Written whole or not at all; a failure throws FileNotWritten with the German sentence.
void SaveSeriesWorksheet(const MeasurementSeries &series, WorksheetKind kind, const QString &fileName);
