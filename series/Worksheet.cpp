#include "Worksheet.h"

#include "KeplerDiagram.h"
#include "KeplerLaw.h"
#include "MeasurementSeries.h"
#include "OrbitComparison.h"
#include "OrbitModel.h"
#include "WholeFile.h"

#include <QBuffer>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>

namespace {

constexpr double EarthRadiusKm = static_cast<double>(EarthRadius / MetresPerKilometre);
constexpr double SecondsPerDay = 86400;
// One turn of the Earth against the stars, 23 h 56 min 4 s: the period of a geostationary orbit.
constexpr double SecondsPerSiderealDay = 86164;
// No text on a sheet below this: a pupil reads it on paper at arm's length.
constexpr double SmallestPoints = 8;
constexpr double TextPoints = 10;
constexpr double TablePoints = 9;
constexpr double PicturePoints = 9;

struct SheetColumn {
    int Column = 0;
    bool Measured = false; // read off the program's readouts; the others the pupils compute
};
constexpr SheetColumn Columns[] = {
    {MeasurementSeries::Altitude, true},       {MeasurementSeries::SpeedMs, true},
    {MeasurementSeries::SpeedKmh, true},       {MeasurementSeries::PeriodShown, true},
    {MeasurementSeries::PeriodSeconds, false}, {MeasurementSeries::Radius, false},
    {MeasurementSeries::KeplerRatio, false},   {MeasurementSeries::EarthMass, false},
};
constexpr int ColumnTotal = static_cast<int>(std::size(Columns));

QFont SheetFont(double points, bool bold = false, bool italic = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(std::max(points, SmallestPoints));
    font.setBold(bold);
    font.setItalic(italic);
    // Qt 6.4 workaround: no ligatures, so that "fl" in "Erdoberfläche" stays two letters for a
    // screen reader, a search and a copy out of the PDF; any letter spacing turns them off.
    // Removable with Qt 6.7, which sets the font feature "liga" off (QFont::setFeature).
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.02);
    return font;
}

QString Grouped(double value, int decimals)
{
    return QLocale().toString(value, 'f', decimals);
}

// The unit in brackets stays on one line: its spaces do not break.
QString UnitKeptWhole(QString header)
{
    const qsizetype open = header.indexOf(u'(');
    const qsizetype close = header.lastIndexOf(u')');
    for (qsizetype i = open; open >= 0 && i < close; ++i) {
        if (header[i] == u' ')
            header[i] = QChar::Nbsp;
    }
    return header;
}

std::span<const FlightRecord> Rows(const MeasurementSeries &series)
{
    return {series.Rows().constData(), static_cast<std::size_t>(series.Rows().size())};
}

// The page being filled, top to bottom; a block that does not fit below what is there starts a new page.
class SheetPages {
public:
    // With total pages, each page's foot says "Seite n von total", below the room for the content.
    SheetPages(QPdfWriter &writer, QPainter &painter, int total)
        : Writer(writer)
        , Painter(painter)
        , Width(writer.width())
        , Bottom(writer.height() - (total > 0 ? Mm(8) : 0))
        , Total(total)
    {
    }

    double Mm(double mm) const { return mm * Writer.resolution() / 25.4; }
    bool Fits(double height) const { return Top + height <= Bottom; }
    void NewPage()
    {
        PaintFoot();
        Writer.newPage();
        ++Page;
        Top = 0;
    }
    // The last page's foot; the number of pages.
    int Finish()
    {
        PaintFoot();
        return Page;
    }
    // A new page where this one has no room for the height; a page still empty takes what comes.
    void KeepRoom(double height)
    {
        if (!Fits(height) && Top > 0)
            NewPage();
    }
    // A band of this height below the last, on a new page where this one is full.
    QRectF Take(double height)
    {
        KeepRoom(height);
        const QRectF band(0, Top, Width, height);
        Top += height;
        return band;
    }
    void Skip(double height) { Top = std::min(Top + height, Bottom); }
    // The height of a text wrapped to this width in the painter's font.
    double TextHeight(const QString &text, double width) const
    {
        return Painter.boundingRect(QRectF(0, 0, width, Bottom), Qt::TextWordWrap, text).height();
    }

    QPdfWriter &Writer;
    QPainter &Painter;
    const double Width;
    const double Bottom;
    const int Total;
    int Page = 1;
    double Top = 0;

private:
    void PaintFoot()
    {
        if (Total <= 0)
            return;
        Painter.save();
        Painter.setFont(SheetFont(9));
        Painter.setPen(Qt::black);
        Painter.drawText(QRectF(0, Bottom + Mm(3), Width, Mm(5)), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Seite %1 von %2").arg(Page).arg(Total));
        Painter.restore();
    }
};

void PaintHeading(SheetPages &pages, WorksheetKind kind)
{
    QPainter &painter = pages.Painter;
    painter.setPen(Qt::black);
    painter.setFont(SheetFont(16, true));
    painter.drawText(pages.Take(pages.Mm(9)), Qt::AlignLeft | Qt::AlignVCenter,
                     kind == WorksheetKind::Pupils ? QStringLiteral("Kreisbahnen um die Erde: Messreihe")
                                                   : QStringLiteral("Kreisbahnen um die Erde: Messreihe – Lösung"));
    painter.setFont(SheetFont(11));
    const QRectF band = pages.Take(pages.Mm(10));
    painter.drawText(band, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Name:"));
    painter.drawText(band.adjusted(band.width() * 0.62, 0, 0, 0), Qt::AlignLeft | Qt::AlignBottom,
                     QStringLiteral("Datum:"));
    painter.setPen(QPen(Qt::black, pages.Mm(0.3)));
    painter.drawLine(QPointF(band.left() + pages.Mm(16), band.bottom()),
                     QPointF(band.left() + band.width() * 0.58, band.bottom()));
    painter.drawLine(QPointF(band.left() + band.width() * 0.62 + pages.Mm(17), band.bottom()),
                     QPointF(band.right(), band.bottom()));
    pages.Skip(pages.Mm(4));
}

// The table: a header of wrapped words over a grid of rows, the same columns on both sheets, so
// that the solution lies beside the pupils' sheet line for line. Rows that do not fit on the page
// go on to the next, under the header again; the text never shrinks.
class SheetTable {
public:
    SheetTable(SheetPages &pages, const MeasurementSeries &series, WorksheetKind kind)
        : Pages(pages)
        , Series(series)
        , Kind(kind)
    {
        QPainter &painter = pages.Painter;
        // The header's words in the largest of these fonts that lets every column fit the page.
        QList<double> widths;
        for (const QFont &font : {SheetFont(TablePoints, true), SheetFont(8.5, true), SheetFont(8.5), SheetFont(8)}) {
            HeaderFont = font;
            widths = LeastWidths(series);
            if (std::accumulate(widths.begin(), widths.end(), 0.0) <= pages.Width)
                break;
        }
        // What is left over, shared out evenly: the narrow columns are the ones written in by hand.
        const double extra = std::max(0.0, pages.Width - std::accumulate(widths.begin(), widths.end(), 0.0));
        for (const double width : widths)
            Widths << width + extra / ColumnTotal;
        painter.setFont(HeaderFont);
        for (int i = 0; i < ColumnTotal; ++i)
            HeaderHeight =
                std::max(HeaderHeight, pages.TextHeight(UnitKeptWhole(MeasurementSeries::HeaderText(Columns[i].Column)),
                                                        Widths[i] - 2 * Padding()));
        HeaderHeight += 2 * Padding();
        // Room for handwriting where pupils fill the cells in.
        RowHeight = pages.Mm(kind == WorksheetKind::Pupils ? 6.5 : 5.5);
    }

    // Each column as wide as its widest header word (a unit counts as one) or cell.
    QList<double> LeastWidths(const MeasurementSeries &series) const
    {
        QPainter &painter = Pages.Painter;
        QList<double> least;
        for (const SheetColumn &column : Columns) {
            double width = 0;
            painter.setFont(HeaderFont);
            for (const QString &word : UnitKeptWhole(MeasurementSeries::HeaderText(column.Column)).split(u' '))
                width = std::max(width, painter.fontMetrics().horizontalAdvance(word) + 1.0);
            painter.setFont(SheetFont(TablePoints));
            for (int row = 0; row < series.rowCount(); ++row)
                width =
                    std::max(width, painter.fontMetrics().horizontalAdvance(series.CellText(row, column.Column)) + 1.0);
            least << width + 2 * Padding();
        }
        return least;
    }

    double Padding() const { return Pages.Mm(1); }

    void Paint()
    {
        // Without rows, empty lines for the class to write its own measurements in.
        const int rows = Series.rowCount() > 0 || Kind == WorksheetKind::Solution ? Series.rowCount() : 8;
        // The header never stands alone at the foot of a page.
        Pages.KeepRoom(HeaderHeight + RowHeight * std::min(rows, 1));
        PaintHeader();
        for (int row = 0; row < rows; ++row) {
            if (!Pages.Fits(RowHeight)) {
                Pages.NewPage();
                PaintHeader();
            }
            PaintRow(row < Series.rowCount() ? row : -1, Pages.Take(RowHeight));
        }
        Pages.Skip(Pages.Mm(4));
    }

private:
    void PaintHeader()
    {
        QPainter &painter = Pages.Painter;
        const QRectF band = Pages.Take(HeaderHeight);
        painter.setFont(HeaderFont);
        painter.setPen(QPen(Qt::black, 0));
        double left = band.left();
        for (int i = 0; i < ColumnTotal; ++i) {
            const QRectF cell(left, band.top(), Widths[i], band.height());
            painter.fillRect(cell, QColor(235, 235, 235));
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(Padding(), Padding(), -Padding(), -Padding()),
                             Qt::AlignCenter | Qt::TextWordWrap,
                             UnitKeptWhole(MeasurementSeries::HeaderText(Columns[i].Column)));
            left += Widths[i];
        }
    }

    void PaintRow(int row, const QRectF &band)
    {
        QPainter &painter = Pages.Painter;
        painter.setFont(SheetFont(TablePoints));
        painter.setPen(QPen(Qt::black, 0));
        double left = band.left();
        for (int i = 0; i < ColumnTotal; ++i) {
            const QRectF cell(left, band.top(), Widths[i], band.height());
            painter.drawRect(cell);
            left += Widths[i];
            if (row < 0 || (Kind == WorksheetKind::Pupils && !Columns[i].Measured))
                continue;
            // Qt's flags are unsigned where the enumeration's own type is (in the browser's
            // build), and drawText takes an int.
            const int alignment = static_cast<int>(Columns[i].Column == MeasurementSeries::PeriodShown
                                                       ? Qt::AlignCenter
                                                       : Qt::AlignRight | Qt::AlignVCenter);
            painter.drawText(cell.adjusted(Padding(), 0, -Padding(), 0), alignment,
                             Series.CellText(row, Columns[i].Column));
        }
    }

    SheetPages &Pages;
    const MeasurementSeries &Series;
    const WorksheetKind Kind;
    QFont HeaderFont;
    QList<double> Widths;
    double HeaderHeight = 0;
    double RowHeight = 0;
};

// Five fine lines to each of the diagram's steps, as on graph paper: a pupil plots a point to
// a fifth of a step by eye.
void PaintFineGrid(QPainter &painter, const KeplerDiagramLayout &layout, double lineWidth)
{
    painter.save();
    // Opaque light grey of a printable width: a printer may drop hairlines and thin out transparency.
    painter.setPen(QPen(QColor(185, 185, 185), lineWidth));
    const QRectF &plot = layout.Plot;
    for (double x = layout.XStep / 5; x < layout.MaxX - layout.XStep / 10; x += layout.XStep / 5) {
        const double at = plot.left() + plot.width() * x / layout.MaxX;
        painter.drawLine(QPointF(at, plot.top()), QPointF(at, plot.bottom()));
    }
    for (double y = layout.YStep / 5; y < layout.MaxY - layout.YStep / 10; y += layout.YStep / 5) {
        const double at = plot.bottom() - plot.height() * y / layout.MaxY;
        painter.drawLine(QPointF(plot.left(), at), QPointF(plot.right(), at));
    }
    painter.restore();
}

void PaintPictures(SheetPages &pages, const MeasurementSeries &series, WorksheetKind kind)
{
    QPainter &painter = pages.Painter;
    const double caption = pages.Mm(6);
    // Small enough to share the first page with ten rows and the tasks; more rows, or a page of
    // their own, and the pictures take the room to keep many orbits apart.
    double side = pages.Mm(series.rowCount() > 10 ? 86 : 60);
    if (!pages.Fits(side + caption)) {
        pages.NewPage();
        side = pages.Mm(86);
    }
    const QRectF band = pages.Take(side + caption);
    const QRectF comparison(band.left(), band.top(), side, side);
    const QRectF diagram(comparison.right() + pages.Mm(6), band.top(), band.right() - comparison.right() - pages.Mm(6),
                         side);
    painter.setFont(SheetFont(PicturePoints));
    PaintComparison(painter, series, comparison, Qt::black, Qt::white);
    // The pupils plot their own points on the empty grid; the solution has them, the line and its slope.
    KeplerDiagramOptions options;
    options.ShowPoints = kind == WorksheetKind::Solution;
    options.ShowLaw = kind == WorksheetKind::Solution;
    PaintKeplerDiagram(painter, diagram, series.Rows(), KeplerAxes{2, 3}, options);
    if (kind == WorksheetKind::Pupils)
        PaintFineGrid(painter,
                      KeplerDiagramLayout(series.Rows(), KeplerAxes{2, 3}, diagram, QFontMetricsF(painter.font()),
                                          options.ShowLaw),
                      pages.Mm(0.12));
    painter.setFont(SheetFont(PicturePoints, true));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(comparison.left(), comparison.bottom(), comparison.width(), caption), Qt::AlignCenter,
                     QStringLiteral("Bahnen im Vergleich"));
    painter.drawText(QRectF(diagram.left(), diagram.bottom(), diagram.width(), caption), Qt::AlignCenter,
                     QStringLiteral("Drittes Keplersches Gesetz: T² über r³"));
    pages.Skip(pages.Mm(3));
}

// The tasks of the section "Aufgaben", the same on both sheets.
QStringList WorksheetTasks()
{
    return {
        QStringLiteral("Berechne für jede Zeile die Umlaufdauer T in Sekunden, den Bahnradius r = Höhe + 6378 km "
                       "und T² / r³ (T in s, r in 1000 km). Was fällt dir auf?"),
        QStringLiteral("Trage für jede Zeile T² in h² über r³ in (1000 km)³ in das Diagramm ein und zeichne die "
                       "Gerade, auf der die Punkte liegen. Bestimme ihre Steigung."),
        QStringLiteral("Es gilt T² / r³ = 4π² / (G M) mit G = 6,674 × 10⁻¹¹ m³ / (kg s²). Berechne aus einer Zeile "
                       "die Masse M der Erde und trage sie für jede Zeile in die letzte Spalte ein."),
        QStringLiteral("In welcher Höhe über der Erdoberfläche dauert ein Umlauf genau einen Tag (24 h)?"),
    };
}

// Their answers, worked out from the rows and the law; one for each task.
QStringList WorksheetAnswers(const MeasurementSeries &series)
{
    const QLocale locale;
    const std::span<const FlightRecord> rows = Rows(series);
    const double predicted = PredictedKeplerSlope();
    const QString unit = QStringLiteral("s² / (1000 km)³");
    QStringList answers;
    if (rows.empty()) {
        answers << QStringLiteral(
                       "Noch keine Messwerte: nach dem Gesetz ist T² / r³ für jede Bahn 4π² / (G M) = %1 %2.")
                       .arg(Grouped(predicted, 0), unit);
    } else {
        const auto [least, most] =
            std::minmax_element(rows.begin(), rows.end(), [](const FlightRecord &a, const FlightRecord &b) {
                return a.KeplerRatio < b.KeplerRatio;
            });
        answers << QStringLiteral("T² / r³ ist in jeder Zeile fast gleich, zwischen %1 und %2 %3: das dritte "
                                  "Keplersche Gesetz, T² / r³ ist für alle Bahnen um die Erde derselbe Wert.")
                       .arg(Grouped(least->KeplerRatio, 0), Grouped(most->KeplerRatio, 0), unit);
    }
    const KeplerLine fit = FitKeplerLine(rows);
    if (rows.empty()) {
        answers << QStringLiteral("Die Punkte liegen auf einer Geraden durch den Ursprung mit der Steigung "
                                  "4π² / (G M) = %1 %2.")
                       .arg(Grouped(predicted, 0), unit);
    } else {
        // Two digits of the deviation, but no more than four decimals: the rounded periods allow no finer.
        const double deviation = std::abs(fit.DeviationPercent);
        const int decimals =
            deviation > 0 ? std::clamp(1 - static_cast<int>(std::floor(std::log10(deviation))), 1, 4) : 4;
        const QString comparison =
            std::round(deviation * 1e4) == 0
                ? QStringLiteral("auf weniger als %1 % genau 4π² / (G M) = %2 %3")
                      .arg(Grouped(0.0001, 4), Grouped(predicted, 0), unit)
                : QStringLiteral("%1 % %2 4π² / (G M) = %3 %4")
                      .arg(Grouped(deviation, decimals),
                           fit.DeviationPercent < 0 ? QStringLiteral("weniger als") : QStringLiteral("mehr als"),
                           Grouped(predicted, 0), unit);
        answers << QStringLiteral("Die Punkte liegen auf einer Geraden durch den Ursprung, T² = k · r³, mit der "
                                  "Steigung k = %1 %2 (im Diagramm %3 h² / (1000 km)³); das sind %4.")
                       .arg(Grouped(fit.Slope, 0), unit, locale.toString(fit.Slope / (3600.0 * 3600.0), 'g', 3),
                            comparison);
    }
    if (rows.empty()) {
        answers << QStringLiteral("M = 4π² r³ / (G T²) = %1 × 10²⁴ kg.")
                       .arg(Grouped(static_cast<double>(EarthGM / GravitationalConstant / 1e24L), 2));
    } else {
        const FlightRecord &row = rows.front();
        double least = EarthMassFromRow(row);
        double most = least;
        for (const FlightRecord &other : rows) {
            least = std::min(least, EarthMassFromRow(other));
            most = std::max(most, EarthMassFromRow(other));
        }
        const QString range =
            Grouped(least, 2) == Grouped(most, 2)
                ? QStringLiteral("in allen Zeilen %1 × 10²⁴ kg").arg(Grouped(least, 2))
                : QStringLiteral("in allen Zeilen %1 bis %2 × 10²⁴ kg").arg(Grouped(least, 2), Grouped(most, 2));
        answers
            << QStringLiteral("Zeile 1: M = 4π² r³ / (G T²) = 4π² · (%1 m)³ / (%2 m³ / (kg s²) · (%3 s)²) "
                              "= %4 × 10²⁴ kg; %5.")
                   .arg(
                       Grouped(row.RadiusKm * 1000, 0),
                       QStringLiteral("%1 × 10⁻¹¹").arg(Grouped(static_cast<double>(GravitationalConstant * 1e11L), 3)),
                       Grouped(static_cast<double>(row.PeriodSeconds), 0), Grouped(EarthMassFromRow(row), 2), range);
    }
    // Read off the class's own line where there is one.
    const double slope = rows.empty() ? predicted : fit.Slope;
    const double radiusKm = std::cbrt(SecondsPerDay * SecondsPerDay / slope) * 1000;
    answers << QStringLiteral("Aus T² = k · r³ mit T = 24 h = %1 s: r = ∛(T² / k) = %2 km, also %3 km über der "
                              "Erdoberfläche (r − 6378 km).")
                   .arg(Grouped(SecondsPerDay, 0), Grouped(radiusKm, 0), Grouped(radiusKm - EarthRadiusKm, 0));
    // So that the class's own row of 23 : 56 : 4 near that height puzzles no one.
    const double siderealRadiusKm = std::cbrt(SecondsPerSiderealDay * SecondsPerSiderealDay / slope) * 1000;
    answers.back() += QStringLiteral(" Gegenüber den Sternen dreht sich die Erde schon in einem Sterntag, 23 h 56 min "
                                     "4 s = %1 s, einmal; mit dieser Umlaufdauer, in %2 km Höhe, steht ein Satellit "
                                     "über dem Äquator still: die geostationäre Bahn.")
                          .arg(Grouped(SecondsPerSiderealDay, 0), Grouped(siderealRadiusKm - EarthRadiusKm, 0));
    return answers;
}

void PaintTasks(SheetPages &pages, const MeasurementSeries &series, WorksheetKind kind)
{
    QPainter &painter = pages.Painter;
    const QStringList tasks = WorksheetTasks();
    const QStringList answers = kind == WorksheetKind::Solution ? WorksheetAnswers(series) : QStringList();
    // Lines to write on: the table and the grid hold the rest of the pupils' work.
    constexpr int writingLines[] = {1, 1, 2, 2};
    const double writing = pages.Mm(7.5);
    const double number = pages.Mm(7);
    const double width = pages.Width - number;
    const double heading = pages.Mm(8);
    const double gap = pages.Mm(2.5);
    for (int i = 0; i < tasks.size(); ++i) {
        painter.setFont(SheetFont(TextPoints));
        const double taskHeight = pages.TextHeight(tasks[i], width);
        double room = writing * writingLines[i];
        if (kind == WorksheetKind::Solution) {
            painter.setFont(SheetFont(TextPoints, false, true));
            room = pages.TextHeight(answers[i], width) + pages.Mm(1);
        }
        // The heading stays with the first task.
        const double first = i == 0 ? heading : 0;
        const QRectF band = pages.Take(first + taskHeight + room + gap);
        painter.setPen(Qt::black);
        if (i == 0) {
            painter.setFont(SheetFont(12, true));
            painter.drawText(QRectF(band.left(), band.top(), band.width(), heading), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("Aufgaben"));
        }
        const double top = band.top() + first;
        painter.setFont(SheetFont(TextPoints, true));
        painter.drawText(QRectF(band.left(), top, number, taskHeight), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("%1.").arg(i + 1));
        painter.setFont(SheetFont(TextPoints));
        painter.drawText(QRectF(band.left() + number, top, width, taskHeight), Qt::AlignLeft | Qt::TextWordWrap,
                         tasks[i]);
        if (kind == WorksheetKind::Solution) {
            painter.setFont(SheetFont(TextPoints, false, true));
            painter.drawText(QRectF(band.left() + number, top + taskHeight + pages.Mm(1), width, room),
                             Qt::AlignLeft | Qt::TextWordWrap, answers[i]);
            continue;
        }
        painter.setPen(QPen(QColor(0, 0, 0, 140), pages.Mm(0.2)));
        for (int lineNumber = 1; lineNumber <= writingLines[i]; ++lineNumber) {
            const double y = top + taskHeight + writing * lineNumber;
            painter.drawLine(QPointF(band.left() + number, y), QPointF(band.right(), y));
        }
    }
}

struct PaintedSheet {
    QByteArray Pdf;
    int Pages = 0;
};

// The sheet on A4 pages; with total pages, each numbered.
PaintedSheet PaintSheet(const MeasurementSeries &series, WorksheetKind kind, int total)
{
    PaintedSheet sheet;
    QBuffer buffer(&sheet.Pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                     QPageLayout::Millimeter));
    writer.setResolution(300);
    writer.setTitle(kind == WorksheetKind::Pupils ? QStringLiteral("Kreisbahnen um die Erde: Messreihe")
                                                  : QStringLiteral("Kreisbahnen um die Erde: Messreihe – Lösung"));
    writer.setCreator(QStringLiteral("Kreisbahnen"));
    {
        QPainter painter(&writer);
        SheetPages pages(writer, painter, total);
        PaintHeading(pages, kind);
        SheetTable(pages, series, kind).Paint();
        PaintPictures(pages, series, kind);
        PaintTasks(pages, series, kind);
        sheet.Pages = pages.Finish();
    }
    return sheet;
}

} // namespace

QString WorksheetFileName(WorksheetKind kind)
{
    return kind == WorksheetKind::Pupils ? QStringLiteral("Arbeitsblatt Kreisbahnen (Schülerblatt).pdf")
                                         : QStringLiteral("Arbeitsblatt Kreisbahnen (Lösungsblatt).pdf");
}

QByteArray SeriesWorksheetPdf(const MeasurementSeries &series, WorksheetKind kind)
{
    const PaintedSheet sheet = PaintSheet(series, kind, 0);
    if (sheet.Pages == 1)
        return sheet.Pdf;
    // Several pages are numbered; their feet take room, which may move the last lines on a page further.
    const PaintedSheet numbered = PaintSheet(series, kind, sheet.Pages);
    if (numbered.Pages == sheet.Pages)
        return numbered.Pdf;
    return PaintSheet(series, kind, numbered.Pages).Pdf;
}

void SaveSeriesWorksheet(const MeasurementSeries &series, WorksheetKind kind, const QString &fileName)
{
    WriteWholeFile(SeriesWorksheetPdf(series, kind), fileName,
                   kind == WorksheetKind::Pupils ? QStringLiteral("Das Arbeitsblatt")
                                                 : QStringLiteral("Das Lösungsblatt"));
}
