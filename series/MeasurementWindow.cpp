/*
 * Builds the window around one MeasurementSeries: a table, a comparison of the orbits, a diagram
 * of Kepler's third law and the commands to delete, copy and save. Table, pictures and exports
 * read the same series, so deletions are made on the series and its signals bring the table up to
 * date. The chosen axes live in Chosen, which the diagram's painting and its description look up
 * each time they run. Saving goes through one helper that remembers the folder last used, and
 * hiding the window records its frame for the next time it is shown.
 */
#include "MeasurementWindow.h"

#include "Accessibility.h"
#include "DocumentSave.h"
#include "FramedGeometry.h"
#include "HandlerBoundary.h"
#include "KeplerDiagram.h"
#include "MeasurementPlacement.h"
#include "MeasurementSeries.h"
#include "ModalBox.h"
#include "OrbitComparison.h"
#include "ReadoutTexts.h"
#include "SeriesExport.h"
#include "SeriesPicture.h"
#include "WholeFile.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The two pictures are pictures to a screen reader, each read with its description.
QAccessibleInterface *PictureInterface(const QString &key, QObject *object)
{
    // Qt hands the factory the object's class name as the key; only for this name is the cast to
    // QWidget right.
    if (key == QLatin1String("SeriesPicture"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic);
    // With a null pointer Qt goes on to its other factories, so other widgets keep their usual
    // interfaces.
    return nullptr;
}

// The box has no parent yet: it belongs to the caller until a layout takes it in. The content
// becomes the box's child.
QGroupBox *Framed(const QString &title, QWidget *content)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}

// A list of the powers of one quantity: "T", "T²", "T³", each read out in words.
QComboBox *PowerList(const QString &name, const QString &symbol)
{
    auto *list = new QComboBox;
    list->setAccessibleName(name);
    const QStringList shown{symbol, symbol + QStringLiteral("²"), symbol + QStringLiteral("³")};
    // The power p stands at index p - 1, which the axis lists' handler and SetAxes both rely on:
    // T² is at index 1, and 1 + 1 gives the power 2 again. From the second power on, a spoken text
    // such as "T hoch 2" stands in for the raised digit.
    for (int power = 1; power <= 3; ++power) {
        list->addItem(shown.at(power - 1), power);
        if (power > 1)
            list->setItemData(power - 1, QStringLiteral("%1 hoch %2").arg(symbol).arg(power), Qt::AccessibleTextRole);
    }
    return list;
}

} // namespace

// The steps build on each other: widgets, layouts, connections, tab order, size. The lists are
// filled before they are connected, since the first item added to a list already changes its
// current index and would otherwise call SetAxes during construction.
MeasurementWindow::MeasurementWindow(MeasurementSeries *series, QWidget *parent)
    // A dialog window: given the main window as its parent, it is owned by it, and the window
    // manager keeps it above the flight while the teacher works there (on X11 only dialog and tool
    // windows are made transient for their parent). A dialog keeps the full title bar a tool
    // window would shrink, readable at a projector.
    : QWidget(parent, Qt::Dialog)
    , Series(series)
{
    setWindowTitle(QStringLiteral("Messreihe"));
    // Left open, it does not keep the program running once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    Table = new QTableView;
    Table->setModel(series);
    Table->setAccessibleName(QStringLiteral("Messreihe"));
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Tab then leaves the table instead of walking through its cells, so the tab order set below
    // can be followed by keyboard.
    Table->setTabKeyNavigation(false);
    Table->setWordWrap(false);
    // The columns follow their contents as rows come and go, and the last one takes up whatever
    // width is left.
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Table->horizontalHeader()->setStretchLastSection(true);

    DeleteRowsButton = new QPushButton(QStringLiteral("Zeile löschen"));
    DeleteRowsButton->setAccessibleDescription(QStringLiteral("Löscht die ausgewählten Zeilen"));
    DeleteAllButton = new QPushButton(QStringLiteral("Alle löschen"));
    DeleteAllButton->setAccessibleDescription(QStringLiteral("Löscht nach einer Rückfrage die ganze Messreihe"));
    CopyButton = new QPushButton(QStringLiteral("Tabelle kopieren"));
    CopyButton->setAccessibleDescription(QStringLiteral("Für eine Tabellenkalkulation oder ein Textdokument"));
    SaveCsvButton = new QPushButton(QStringLiteral("Als CSV speichern …"));
    SaveWorksheetButton = new QPushButton(QStringLiteral("Arbeitsblatt als PDF speichern …"));
    SaveWorksheetButton->setAccessibleDescription(QStringLiteral("Das Schülerblatt oder das Lösungsblatt"));
    CloseButton = new QPushButton(QStringLiteral("Schließen"));
    for (QPushButton *button :
         {DeleteRowsButton, DeleteAllButton, CopyButton, SaveCsvButton, SaveWorksheetButton, CloseButton})
        button->setAutoDefault(false);

    // A static's initialiser runs once, so the factory is installed a single time however many
    // windows are made. The comma expression only supplies a value to initialise it with.
    static const bool picturesInstalled = (QAccessible::installFactory(PictureInterface), true);
    Q_UNUSED(picturesInstalled);
    // Both callbacks keep the bare pointer and read the series when called, so the series must
    // live as long as they can be called.
    Comparison = new SeriesPicture(
        QStringLiteral("Bahnen im Vergleich"), series,
        [series](QPainter &painter, const QRectF &area, const QColor &ink, const QColor &paper) {
            PaintComparison(painter, *series, area, ink, paper);
        },
        [series] { return DescribeComparison(*series); });
    // Captures this as well, because the axes are read from Chosen at each call; after a change of
    // axes a refresh is enough. The options not named here keep their defaults, so points and law
    // are both drawn.
    Diagram = new SeriesPicture(
        QStringLiteral("Drittes Keplersches Gesetz"), series,
        [this, series](QPainter &painter, const QRectF &area, const QColor &ink, const QColor &paper) {
            PaintKeplerDiagram(painter, area, series->Rows(), Chosen, {.Ink = ink, .Paper = paper});
        },
        [this, series] { return DescribeKeplerDiagram(*series, Chosen); });
    // Powers of T and of r until the points lie on a line: T² over r³.
    PeriodAxis = PowerList(QStringLiteral("Hochachse"), QStringLiteral("T"));
    RadiusAxis = PowerList(QStringLiteral("Rechtsachse"), QStringLiteral("r"));
    PeriodAxis->setAccessibleDescription(QStringLiteral("Die Potenz der Umlaufdauer T im Diagramm"));
    RadiusAxis->setAccessibleDescription(QStringLiteral("Die Potenz des Bahnradius r im Diagramm"));

    // In two rows, the table's own commands and those that take it away, so that the window
    // still fits beside the flight on a small screen.
    auto *commands = new QVBoxLayout;
    auto *tableCommands = new QHBoxLayout;
    tableCommands->addWidget(DeleteRowsButton);
    tableCommands->addWidget(DeleteAllButton);
    tableCommands->addStretch();
    tableCommands->addWidget(CloseButton);
    auto *takeAway = new QHBoxLayout;
    takeAway->addWidget(CopyButton);
    takeAway->addWidget(SaveCsvButton);
    takeAway->addWidget(SaveWorksheetButton);
    takeAway->addStretch();
    commands->addLayout(tableCommands);
    commands->addLayout(takeAway);
    auto *pictures = new QHBoxLayout;
    pictures->addWidget(Framed(QStringLiteral("Bahnen im Vergleich"), Comparison), 1);
    auto *axes = new QHBoxLayout;
    for (QComboBox *list : {PeriodAxis, RadiusAxis}) {
        auto *label = new QLabel(list->accessibleName() + u':');
        // The buddy ties the label to its list for screen readers. It adds no shortcut key, as the
        // text has no ampersand.
        label->setBuddy(list);
        axes->addWidget(label);
        axes->addWidget(list);
        axes->addSpacing(12);
    }
    axes->addStretch();
    auto *diagramBox = Framed(QStringLiteral("Drittes Keplersches Gesetz"), Diagram);
    // The cast holds because Framed gives its box a QVBoxLayout. Index 0 puts the lists above the
    // diagram.
    static_cast<QVBoxLayout *>(diagramBox->layout())->insertLayout(0, axes);
    pictures->addWidget(diagramBox, 1);
    auto *layout = new QVBoxLayout(this);
    // Spare height is shared one part to the table and two to the pictures; the commands take only
    // what they need.
    layout->addWidget(Table, 1);
    layout->addLayout(commands);
    layout->addLayout(pictures, 2);

    connect(DeleteRowsButton, &QPushButton::clicked, this, &MeasurementWindow::DeleteRows);
    connect(DeleteAllButton, &QPushButton::clicked, this, &MeasurementWindow::DeleteAll);
    connect(CopyButton, &QPushButton::clicked, this, &MeasurementWindow::CopyTable);
    connect(SaveCsvButton, &QPushButton::clicked, this, &MeasurementWindow::SaveCsv);
    connect(SaveWorksheetButton, &QPushButton::clicked, this, &MeasurementWindow::SaveWorksheet);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    for (QComboBox *list : {PeriodAxis, RadiusAxis})
        connect(list, &QComboBox::currentIndexChanged, this, [this] {
            // Both lists are read whichever one changed, since the axes are set as a pair.
            SetAxes({.PeriodPower = PeriodAxis->currentIndex() + 1, .RadiusPower = RadiusAxis->currentIndex() + 1});
        });
    // A new flight's row comes into view as it is added; where this window is the active one, a
    // screen reader hears of it, as the main window announces the period.
    connect(series, &MeasurementSeries::rowsInserted, Table, [this](const QModelIndex &, int, int last) {
        // The view was connected to the series in setModel, before this handler, so it already
        // knows the new row when asked to scroll to it. Rows count from 0 and flights from 1: row
        // 4 is announced as flight 5, the number its row header shows.
        Table->scrollTo(Series->index(last, 0));
        if (isActiveWindow())
            Announce(this, QStringLiteral("Neue Zeile: Flug %1 in %2 km Höhe, Umlaufdauer %3")
                               .arg(last + 1)
                               .arg(Series->CellText(last, MeasurementSeries::Altitude),
                                    QString::fromStdString(SpokenPeriod(Series->Rows().at(last).PeriodSeconds))));
    });
    // A plain QWidget does not close on Escape as a QDialog does, even with the dialog window
    // flag.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // The widget context limits Delete, and Copy below, to the time the table itself has the
    // focus, so that pressing them on a list or button leaves the rows and the clipboard alone.
    auto *remove = new QShortcut(QKeySequence::Delete, Table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, &MeasurementWindow::DeleteRows);
    auto *copy = new QShortcut(QKeySequence::Copy, Table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, &MeasurementWindow::CopyTable);

    // Each call puts its second widget right after its first, so the calls form a chain and their
    // order counts. They come after the layouts, which have brought the widgets into this one
    // window.
    setTabOrder(Table, DeleteRowsButton);
    setTabOrder(DeleteRowsButton, DeleteAllButton);
    setTabOrder(DeleteAllButton, CopyButton);
    setTabOrder(CopyButton, SaveCsvButton);
    setTabOrder(SaveCsvButton, SaveWorksheetButton);
    setTabOrder(SaveWorksheetButton, CloseButton);
    setTabOrder(CloseButton, Comparison);
    setTabOrder(Comparison, PeriodAxis);
    setTabOrder(PeriodAxis, RadiusAxis);
    setTabOrder(RadiusAxis, Diagram);
    // Wide enough for every column's header, at the desktop's font and scale.
    Table->resizeColumnsToContents();
    // Row numbers, all columns, the frame on both sides and the vertical scroll bar: with less,
    // the table would have to scroll sideways once it is long.
    const int tableWidth = Table->verticalHeader()->sizeHint().width() + Table->horizontalHeader()->length()
                           + 2 * Table->frameWidth() + Table->verticalScrollBar()->sizeHint().width();
    const QMargins margins = layout->contentsMargins();
    // At least 980 wide: a table of 900 with margins of 11 on each side needs 922 and gets 980,
    // one of 1000 gets 1022.
    resize(std::max(980, tableWidth + margins.left() + margins.right()), 720);
    // Narrower beside the flight on a small screen: the table then scrolls sideways.
    Placement = new FramedGeometry(this);
}

// Both powers must be 1 to 3. Setting a list calls back into here through its signal, with the
// other list perhaps still old: going from T over r to T² over r³, the first list brings a call
// with T² over r, the second one with T² over r³, which stands. This works because axes is a copy
// that the inner calls cannot change; they end because an unchanged index sends no signal.
void MeasurementWindow::SetAxes(KeplerAxes axes)
{
    Chosen = axes;
    // Chosen from code or by the lists: the lists show it either way.
    PeriodAxis->setCurrentIndex(axes.PeriodPower - 1);
    RadiusAxis->setCurrentIndex(axes.RadiusPower - 1);
    // Needed even after the lists are set, as they send nothing when they already show these axes.
    Diagram->Refresh();
}

// LeftAt is null until the window has first been hidden. After that its centre decides: a window
// with only an edge left on a screen is placed anew.
void MeasurementWindow::ShowBeside(const QRect &flight, const QRect &keep)
{
    // Where it was left, unless that is on no screen any more (the projector unplugged since).
    if (LeftAt.isNull() || !QGuiApplication::screenAt(LeftAt.center())) {
        // On a free area 1920 by 1040 from 0, with the flight's right edge at 999, the window
        // fills the 912 pixels from 1008 on. On one 1366 wide only 358 would be left, so it takes
        // 640 at the right edge, from 726.
        const QRect available = screen()->availableGeometry();
        Placement->SetBounds(PlaceBesideFlight(available, flight, keep, MeasurementWindowMinimum));
    } else {
        Placement->SetBounds(LeftAt);
    }
    show();
    // For a window already open behind another, show alone would change nothing.
    raise();
    activateWindow();
}

void MeasurementWindow::hideEvent(QHideEvent *event)
{
    // Minimising can bring a hide event too, and the frame read then need not be where the window
    // stood, so the earlier one is kept.
    if (!isMinimized())
        LeftAt = frameGeometry();
    QWidget::hideEvent(event);
}

void MeasurementWindow::DeleteRows()
{
    RunHandlerIn(this, [this] {
        // Plain numbers rather than model indexes, which would go stale as rows are removed. Their
        // order does not matter, as Remove sorts them.
        QList<int> rows;
        for (const QModelIndex &index : Table->selectionModel()->selectedRows())
            rows << index.row();
        // With nothing selected the row of the current cell goes. In an empty table there is no
        // such cell, the list stays empty and Remove does nothing.
        if (rows.isEmpty() && Table->currentIndex().isValid())
            rows << Table->currentIndex().row();
        Series->Remove(rows);
    });
}

void MeasurementWindow::DeleteAll()
{
    RunHandlerIn(this, [this] {
        if (Series->rowCount() == 0)
            return;
        auto question = std::make_unique<QMessageBox>(
            QMessageBox::Question, QStringLiteral("Messreihe"),
            QStringLiteral("Alle %1 Zeilen der Messreihe löschen?").arg(Series->rowCount()), QMessageBox::NoButton,
            this);
        QPushButton *yes = question->addButton(QStringLiteral("Alle löschen"), QMessageBox::DestructiveRole);
        QPushButton *no = question->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
        // Both Enter and Escape lead to Abbrechen, so a hasty key press deletes nothing.
        question->setDefaultButton(no);
        question->setEscapeButton(no);
        // The box is this window's child: the answer never comes to a window that has gone.
        ShowModalBox(std::move(question), [this, yes](QAbstractButton *clicked) {
            // The buttons are only compared by address, never used, and anything but yes leaves
            // the series as it is.
            RunHandlerIn(this, [this, yes, clicked] {
                if (clicked == yes)
                    Series->Clear();
            });
        });
    });
}

void MeasurementWindow::CopyTable()
{
    RunHandlerIn(this, [this] {
        // Takes the whole series, whatever is selected. The announcement comes second, so that an
        // exception while copying would skip it.
        PutOnClipboard(SeriesMimeData(*Series));
        Announce(this, QStringLiteral("Tabelle kopiert"));
    });
}

QString MeasurementWindow::DocumentsPath(const QString &name)
{
    // Settled at the first request and kept from then on, until a save moves it. The home
    // directory serves where there is no documents folder.
    if (Folder.isEmpty()) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        Folder = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    }
    return QDir(Folder).filePath(name);
}

// Shared by both save commands: KeepDocument gets one function that makes the bytes and one that
// writes them under the name it is given. Both hold references to this method's parameters, so
// they must not be kept beyond the call.
QString MeasurementWindow::KeepTableDocument(const DocumentOffer &offer, const QString &what,
                                             const std::function<QByteArray()> &contents)
{
    const QString kept = KeepDocument(
        this, offer, [&contents](const QString &) { return contents(); },
        [&what](const QString &fileName, const QByteArray &bytes) { WriteWholeFile(bytes, fileName, what); });
    // An empty name means that no document was kept, and the folder stays as it was. Otherwise the
    // next document, table or worksheet, is offered in the same folder.
    if (!kept.isEmpty())
        Folder = QFileInfo(kept).absolutePath();
    return kept;
}

void MeasurementWindow::SaveCsv()
{
    RunHandlerIn(this, [this] {
        // The contents go along as a function, so the table is turned into CSV only when
        // KeepDocument asks for it.
        KeepTableDocument({QStringLiteral("Als CSV speichern"), DocumentsPath(QStringLiteral("Messreihe.csv")),
                           QStringLiteral("CSV-Tabellen (*.csv)")},
                          QStringLiteral("Die Tabelle"), [this] { return SeriesCsv(*Series); });
    });
}

void MeasurementWindow::SaveWorksheet()
{
    RunHandlerIn(this, [this] {
        const QString caption = QStringLiteral("Arbeitsblatt als PDF speichern");
        auto question = std::make_unique<QMessageBox>(QMessageBox::Question, caption,
                                                      QStringLiteral("Welches Blatt möchten Sie speichern?"),
                                                      QMessageBox::NoButton, this);
        question->setInformativeText(QStringLiteral("Das Schülerblatt lässt die berechneten Spalten, das Diagramm und "
                                                    "die Antworten frei. Das Lösungsblatt enthält alles."));
        QPushButton *pupils = question->addButton(QStringLiteral("Schülerblatt"), QMessageBox::AcceptRole);
        QPushButton *solution = question->addButton(QStringLiteral("Lösungsblatt"), QMessageBox::AcceptRole);
        QPushButton *cancel = question->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
        // Enter picks the sheet without the answers; the complete one has to be chosen on purpose.
        question->setDefaultButton(pupils);
        question->setEscapeButton(cancel);
        // Which sheet first, then where: the answer comes once the box is closed.
        ShowModalBox(std::move(question), [this, caption, pupils, solution](QAbstractButton *clicked) {
            // The outer function copies what it needs, as this method's locals may be gone when
            // the answer comes. The inner one takes references, which hold only while RunHandlerIn
            // runs it before returning.
            RunHandlerIn(this, [&] {
                if (clicked != pupils && clicked != solution)
                    return;
                // The kind decides both the suggested file name and the contents, so the two
                // cannot disagree.
                const WorksheetKind kind = clicked == pupils ? WorksheetKind::Pupils : WorksheetKind::Solution;
                KeepTableDocument(
                    {caption, DocumentsPath(WorksheetFileName(kind)), QStringLiteral("PDF-Dokumente (*.pdf)")},
                    QStringLiteral("Das Arbeitsblatt"), [this, kind] { return SeriesWorksheetPdf(*Series, kind); });
            });
        });
    });
}

// Saves under a given name without asking. The folder is remembered only after the save, so an
// exception from it leaves the old one in place.
void MeasurementWindow::SaveCsvTo(const QString &fileName)
{
    RunHandlerIn(this, [this, &fileName] {
        SaveSeriesCsv(*Series, fileName);
        Folder = QFileInfo(fileName).absolutePath();
    });
}

// The worksheet's counterpart to SaveCsvTo, with the kind given by the caller instead of chosen in
// a box; it moves the same remembered folder.
void MeasurementWindow::SaveWorksheetTo(const QString &fileName, WorksheetKind kind)
{
    RunHandlerIn(this, [this, &fileName, kind] {
        SaveSeriesWorksheet(*Series, kind, fileName);
        Folder = QFileInfo(fileName).absolutePath();
    });
}
