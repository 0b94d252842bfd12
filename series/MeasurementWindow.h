#pragma once

#include <QWidget>

#include <functional>

struct DocumentOffer;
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

    // Each handler runs inside the boundary every handler has (RunHandlerIn): a failure shows in
    // the error box over this window.
    void DeleteRows();
    // Asks first; only "Alle löschen" in the question deletes.
    void DeleteAll();
    void CopyTable();
    // Ask for the file in the desktop's save dialog (cancelled, they do nothing); in the browser
    // the document is the browser's download.
    void SaveCsv();
    void SaveWorksheet();
    void SaveCsvTo(const QString &fileName);
    void SaveWorksheetTo(const QString &fileName);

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
    // The name in the folder the last file went to, the documents' folder at first.
    QString DocumentsPath(const QString &name);
    // Keeps the document made by contents as offered, naming it as what in a failure's message;
    // returns where it went, empty where cancelled.
    QString KeepTableDocument(const DocumentOffer &offer, const QString &what,
                              const std::function<QByteArray()> &contents);
    MeasurementSeries *Series;
    // Where the last file went: the next one is offered the same folder.
    QString Folder;
};
