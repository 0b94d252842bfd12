#pragma once

#include "KeplerDiagram.h"
#include "Worksheet.h"

#include <QRect>
#include <QWidget>

#include <functional>

struct DocumentOffer;
class FramedGeometry;
class MeasurementSeries;
class QComboBox;
class QPushButton;
class QTableView;
class SeriesPicture;

// The window "Messreihe": the series of flights as a table, their orbits side by side and
// Kepler's third law, with the commands that take the table and a worksheet away. It stands
// beside the main window, its parent, and above it; it is not modal: flights go on and add their
// rows live.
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
    // the document is the browser's download. The worksheet asks first which sheet: the pupils'
    // or the solution.
    void SaveCsv();
    void SaveWorksheet();
    void SaveCsvTo(const QString &fileName);
    void SaveWorksheetTo(const QString &fileName, WorksheetKind kind);

    // The diagram's axes, as chosen in its two lists.
    KeplerAxes Axes() const { return Chosen; }
    void SetAxes(KeplerAxes axes);

    // Shows the window beside the flight, whose controls take flight on the screen (keep: those
    // never to be covered): the first time in the free space beside them, later where the user
    // last left it.
    void ShowBeside(const QRect &flight, const QRect &keep);

    QTableView *Table = nullptr;
    QPushButton *DeleteRowsButton = nullptr;
    QPushButton *DeleteAllButton = nullptr;
    QPushButton *CopyButton = nullptr;
    QPushButton *SaveCsvButton = nullptr;
    QPushButton *SaveWorksheetButton = nullptr;
    QPushButton *CloseButton = nullptr;
    SeriesPicture *Comparison = nullptr;
    SeriesPicture *Diagram = nullptr;
    QComboBox *PeriodAxis = nullptr; // "Hochachse": T, T², T³
    QComboBox *RadiusAxis = nullptr; // "Rechtsachse": r, r², r³

protected:
    void hideEvent(QHideEvent *event) override;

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
    KeplerAxes Chosen;
    FramedGeometry *Placement = nullptr;
    // Where the user left the window when it was last closed; empty before.
    QRect LeftAt;
};
