#include "MeasurementWindow.h"

#include "Accessibility.h"
#include "DocumentSave.h"
#include "HandlerBoundary.h"
#include "KeplerDiagram.h"
#include "MeasurementSeries.h"
#include "ModalBox.h"
#include "OrbitComparison.h"
#include "ReadoutTexts.h"
#include "SeriesExport.h"
#include "WholeFile.h"

#include <QAccessibleWidget>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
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
    if (key == QLatin1String("OrbitComparison") || key == QLatin1String("KeplerDiagram"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic);
    return nullptr;
}

QGroupBox *Framed(const QString &title, QWidget *content)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}

} // namespace

MeasurementWindow::MeasurementWindow(MeasurementSeries *series, QWidget *parent)
    : QWidget(parent, Qt::Window)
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
    Table->setTabKeyNavigation(false);
    Table->setWordWrap(false);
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
    CloseButton = new QPushButton(QStringLiteral("Schließen"));
    for (QPushButton *button :
         {DeleteRowsButton, DeleteAllButton, CopyButton, SaveCsvButton, SaveWorksheetButton, CloseButton})
        button->setAutoDefault(false);

    static const bool picturesInstalled = (QAccessible::installFactory(PictureInterface), true);
    Q_UNUSED(picturesInstalled);
    Comparison = new OrbitComparison(series);
    Diagram = new KeplerDiagram(series);

    auto *commands = new QHBoxLayout;
    commands->addWidget(DeleteRowsButton);
    commands->addWidget(DeleteAllButton);
    commands->addSpacing(12);
    commands->addWidget(CopyButton);
    commands->addWidget(SaveCsvButton);
    commands->addWidget(SaveWorksheetButton);
    commands->addStretch();
    commands->addWidget(CloseButton);
    auto *pictures = new QHBoxLayout;
    pictures->addWidget(Framed(QStringLiteral("Bahnen im Vergleich"), Comparison), 1);
    pictures->addWidget(Framed(QStringLiteral("Drittes Keplersches Gesetz"), Diagram), 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Table, 1);
    layout->addLayout(commands);
    layout->addLayout(pictures, 2);

    connect(DeleteRowsButton, &QPushButton::clicked, this, &MeasurementWindow::DeleteRows);
    connect(DeleteAllButton, &QPushButton::clicked, this, &MeasurementWindow::DeleteAll);
    connect(CopyButton, &QPushButton::clicked, this, &MeasurementWindow::CopyTable);
    connect(SaveCsvButton, &QPushButton::clicked, this, &MeasurementWindow::SaveCsv);
    connect(SaveWorksheetButton, &QPushButton::clicked, this, &MeasurementWindow::SaveWorksheet);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    // A new flight's row comes into view as it is added; where this window is the active one, a
    // screen reader hears of it, as the main window announces the period.
    connect(series, &MeasurementSeries::rowsInserted, Table, [this](const QModelIndex &, int, int last) {
        Table->scrollTo(Series->index(last, 0));
        if (isActiveWindow())
            Announce(this, QStringLiteral("Neue Zeile: Flug %1 in %2 km Höhe, Umlaufdauer %3")
                               .arg(last + 1)
                               .arg(Series->CellText(last, MeasurementSeries::Altitude),
                                    QString::fromStdString(SpokenPeriod(Series->Rows().at(last).PeriodSeconds))));
    });
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto *remove = new QShortcut(QKeySequence::Delete, Table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, &MeasurementWindow::DeleteRows);
    auto *copy = new QShortcut(QKeySequence::Copy, Table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, &MeasurementWindow::CopyTable);

    setTabOrder(Table, DeleteRowsButton);
    setTabOrder(DeleteRowsButton, DeleteAllButton);
    setTabOrder(DeleteAllButton, CopyButton);
    setTabOrder(CopyButton, SaveCsvButton);
    setTabOrder(SaveCsvButton, SaveWorksheetButton);
    setTabOrder(SaveWorksheetButton, CloseButton);
    setTabOrder(CloseButton, Comparison);
    setTabOrder(Comparison, Diagram);
    // Wide enough for every column's header, at the desktop's font and scale.
    Table->resizeColumnsToContents();
    const int tableWidth = Table->verticalHeader()->sizeHint().width() + Table->horizontalHeader()->length()
                           + 2 * Table->frameWidth() + Table->verticalScrollBar()->sizeHint().width();
    const QMargins margins = layout->contentsMargins();
    resize(std::max(980, tableWidth + margins.left() + margins.right()), 720);
}

void MeasurementWindow::DeleteRows()
{
    RunHandlerIn(this, [this] {
        QList<int> rows;
        for (const QModelIndex &index : Table->selectionModel()->selectedRows())
            rows << index.row();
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
        question->setDefaultButton(no);
        question->setEscapeButton(no);
        // The box is this window's child: the answer never comes to a window that has gone.
        ShowModalBox(std::move(question), [this, yes](QAbstractButton *clicked) {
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
        PutOnClipboard(SeriesMimeData(*Series));
        Announce(this, QStringLiteral("Tabelle kopiert"));
    });
}

QString MeasurementWindow::KeepTableDocument(const DocumentOffer &offer, const QString &what,
                                             const std::function<QByteArray()> &contents)
{
    const QString kept = KeepDocument(
        this, offer, [&contents](const QString &) { return contents(); },
        [&what](const QString &fileName, const QByteArray &bytes) { WriteWholeFile(bytes, fileName, what); });
    if (!kept.isEmpty())
        Folder = QFileInfo(kept).absolutePath();
    return kept;
}

QString MeasurementWindow::DocumentsPath(const QString &name)
{
    if (Folder.isEmpty()) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        Folder = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    }
    return QDir(Folder).filePath(name);
}

void MeasurementWindow::SaveCsv()
{
    RunHandlerIn(this, [this] {
        KeepTableDocument({QStringLiteral("Als CSV speichern"), DocumentsPath(QStringLiteral("Messreihe.csv")),
                           QStringLiteral("CSV-Tabellen (*.csv)")},
                          QStringLiteral("Die Tabelle"), [this] { return SeriesCsv(*Series); });
    });
}

void MeasurementWindow::SaveWorksheet()
{
    RunHandlerIn(this, [this] {
        KeepTableDocument({QStringLiteral("Arbeitsblatt als PDF speichern"),
                           DocumentsPath(QStringLiteral("Arbeitsblatt Kreisbahnen.pdf")),
                           QStringLiteral("PDF-Dokumente (*.pdf)")},
                          QStringLiteral("Das Arbeitsblatt"), [this] { return SeriesWorksheetPdf(*Series); });
    });
}

void MeasurementWindow::SaveCsvTo(const QString &fileName)
{
    RunHandlerIn(this, [this, &fileName] {
        SaveSeriesCsv(*Series, fileName);
        Folder = QFileInfo(fileName).absolutePath();
    });
}

void MeasurementWindow::SaveWorksheetTo(const QString &fileName)
{
    RunHandlerIn(this, [this, &fileName] {
        SaveSeriesWorksheet(*Series, fileName);
        Folder = QFileInfo(fileName).absolutePath();
    });
}
