#include "SeriesExport.h"

#include "KeplerDiagram.h"
#include "MeasurementSeries.h"
#include "OrbitComparison.h"
#include "WholeFile.h"

#include <QBuffer>
#include <QMimeData>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

namespace {

QStringList Line(const MeasurementSeries &series, int row, bool grouped)
{
    QStringList cells;
    for (int column = 0; column < MeasurementSeries::ColumnCount; ++column)
        cells << (row < 0 ? MeasurementSeries::HeaderText(column) : series.CellText(row, column, grouped));
    return cells;
}

// The table on the worksheet: header and rows in a grid of lines. However many rows the class
// flew, they share the room left on the page, their text made smaller where they must be narrow.
void PaintTable(QPainter &painter, const MeasurementSeries &series, const QRectF &area)
{
    painter.save();
    const QFontMetricsF metrics(painter.font());
    const double headerHeight = std::min(metrics.height() * 3.4, area.height() / 4);
    const double rowHeight =
        std::min(metrics.height() * 1.6, (area.height() - headerHeight) / std::max(series.rowCount(), 1));
    const double headerFont = painter.font().pointSizeF();
    QFont rowFont = painter.font();
    if (rowHeight < metrics.height() * 1.2)
        rowFont.setPointSizeF(headerFont * rowHeight / (metrics.height() * 1.2));
    const double columnWidth = area.width() / int(MeasurementSeries::ColumnCount);
    painter.setPen(QPen(Qt::black, 0));
    for (int column = 0; column < MeasurementSeries::ColumnCount; ++column) {
        const QRectF cell(area.left() + column * columnWidth, area.top(), columnWidth, headerHeight);
        painter.drawRect(cell);
        painter.drawText(cell.adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap,
                         MeasurementSeries::HeaderText(column));
    }
    painter.setFont(rowFont);
    for (int row = 0; row < series.rowCount(); ++row) {
        for (int column = 0; column < MeasurementSeries::ColumnCount; ++column) {
            const QRectF cell(area.left() + column * columnWidth, area.top() + headerHeight + row * rowHeight,
                              columnWidth, rowHeight);
            painter.drawRect(cell);
            const auto alignment = static_cast<int>(
                column == MeasurementSeries::PeriodShown ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
            painter.drawText(cell.adjusted(4, 0, -8, 0), alignment, series.CellText(row, column));
        }
    }
    painter.restore();
}

} // namespace

QString SeriesPlainText(const MeasurementSeries &series)
{
    QString text = Line(series, -1, false).join(u'\t') + u'\n';
    for (int row = 0; row < series.rowCount(); ++row)
        text += Line(series, row, false).join(u'\t') + u'\n';
    return text;
}

QString SeriesHtml(const MeasurementSeries &series)
{
    QString html = QStringLiteral("<table>\n<thead>\n<tr>");
    for (const QString &cell : Line(series, -1, true))
        html += QStringLiteral("<th>%1</th>").arg(cell.toHtmlEscaped());
    html += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    for (int row = 0; row < series.rowCount(); ++row) {
        html += QStringLiteral("<tr>");
        for (const QString &cell : Line(series, row, true))
            html += QStringLiteral("<td>%1</td>").arg(cell.toHtmlEscaped());
        html += QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</tbody>\n</table>\n");
}

QMimeData *SeriesMimeData(const MeasurementSeries &series)
{
    auto *data = new QMimeData;
    data->setText(SeriesPlainText(series));
    data->setHtml(SeriesHtml(series));
    return data;
}

QByteArray SeriesCsv(const MeasurementSeries &series)
{
    QByteArray csv("\xEF\xBB\xBF");
    for (int row = -1; row < series.rowCount(); ++row)
        csv += Line(series, row, false).join(u';').toUtf8() + "\r\n";
    return csv;
}

QByteArray SeriesWorksheetPdf(const MeasurementSeries &series)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                         QPageLayout::Millimeter));
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("Kreisbahnen um die Erde: Messreihe"));
        writer.setCreator(QStringLiteral("Kreisbahnen"));
        QPainter painter(&writer);
        const QRectF page(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
        const double mm = writer.resolution() / 25.4;

        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(18);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        QRectF band(page.left(), page.top(), page.width(), 10 * mm);
        painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kreisbahnen um die Erde: Messreihe"));

        font.setPointSizeF(11);
        font.setBold(false);
        painter.setFont(font);
        band.translate(0, 14 * mm);
        painter.drawText(band, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Name:"));
        painter.drawText(band.adjusted(page.width() * 0.62, 0, 0, 0), Qt::AlignLeft | Qt::AlignBottom,
                         QStringLiteral("Datum:"));
        painter.setPen(QPen(Qt::black, 0.3 * mm));
        painter.drawLine(QPointF(band.left() + 16 * mm, band.bottom()),
                         QPointF(band.left() + page.width() * 0.58, band.bottom()));
        painter.drawLine(QPointF(band.left() + page.width() * 0.62 + 17 * mm, band.bottom()),
                         QPointF(band.right(), band.bottom()));

        font.setPointSizeF(9);
        painter.setFont(font);
        const double top = band.bottom() + 8 * mm;
        const double pictures = (page.width() - 8 * mm) / 2;
        const QRectF comparison(page.left(), top, pictures, pictures);
        const QRectF diagram(page.left() + pictures + 8 * mm, top, pictures, pictures);
        PaintComparison(painter, series, comparison, Qt::black, Qt::white);
        PaintKeplerDiagram(painter, series, diagram, Qt::black, Qt::white);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(comparison.left(), comparison.bottom(), comparison.width(), 8 * mm), Qt::AlignCenter,
                         QStringLiteral("Bahnen im Vergleich"));
        painter.drawText(QRectF(diagram.left(), diagram.bottom(), diagram.width(), 8 * mm), Qt::AlignCenter,
                         QStringLiteral("Drittes Keplersches Gesetz"));
        font.setBold(false);
        font.setPointSizeF(8);
        painter.setFont(font);
        PaintTable(painter, series,
                   QRectF(page.left(), comparison.bottom() + 14 * mm, page.width(),
                          page.bottom() - comparison.bottom() - 14 * mm));
    }
    return pdf;
}

void SaveSeriesCsv(const MeasurementSeries &series, const QString &fileName)
{
    WriteWholeFile(SeriesCsv(series), fileName, QStringLiteral("Die Tabelle"));
}

void SaveSeriesWorksheet(const MeasurementSeries &series, const QString &fileName)
{
    WriteWholeFile(SeriesWorksheetPdf(series), fileName, QStringLiteral("Das Arbeitsblatt"));
}
