#pragma once

#include "Worksheet.h"

#include <QWidget>

#include <optional>

class KeplerDiagram;
class MeasurementSeries;
class OrbitComparison;
class QPushButton;
class QTableView;

// The window "Messreihe": the series of flights as a table, their orbits side by side and
// Kepler's third law, with the commands that take the table and a worksheet away. It stands
// beside the main window and is not modal: flights go on and add their rows live.
class MeasurementWindow : public QWidget {
    Q_OBJECT

public:
    explicit MeasurementWindow(MeasurementSeries *series, QWidget *parent = nullptr);

    // Each handler shows a failure in the error box itself.
    void DeleteRows();
    // Asks first; only "Alle löschen" in the question deletes.
    void DeleteAll();
    void CopyTable();
    // Ask for the file in the desktop's save dialog; cancelled, they do nothing. The worksheet
    // asks first which sheet: the pupils' or the solution.
    void SaveCsv();
    void SaveWorksheet();
    void SaveCsvTo(const QString &fileName);
    void SaveWorksheetTo(const QString &fileName, WorksheetKind kind);

    QTableView *Table = nullptr;
    QPushButton *DeleteRowsButton = nullptr;
    QPushButton *DeleteAllButton = nullptr;
    QPushButton *CopyButton = nullptr;
    QPushButton *SaveCsvButton = nullptr;
    QPushButton *SaveWorksheetButton = nullptr;
    QPushButton *CloseButton = nullptr;
    OrbitComparison *Comparison = nullptr;
    KeplerDiagram *Diagram = nullptr;

private:
    std::optional<WorksheetKind> AskWorksheetKind();
    QString AskFileName(const QString &caption, const QString &name, const QString &filter);
    MeasurementSeries *Series;
    // Where the last file went: the next one is offered the same folder.
    QString Folder;
};
