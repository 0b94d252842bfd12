/*
 * Writes the series out as tab-separated text, as an HTML table and as CSV. All three take their
 * cells from Line, so they agree in columns, order and number format and differ only in separators
 * and wrapping. SeriesMimeData bundles the first two, and SaveSeriesCsv passes the third on to a
 * file.
 */
#include "SeriesExport.h"

#include "MeasurementSeries.h"
#include "WholeFile.h"

#include <QMimeData>
#include <QStringList>

namespace {

// A row as every copy and file carries it (row -1 the header): the numbers bare, so that a
// spreadsheet in another language does not take a thousands separator for a decimal point.
QStringList Line(const MeasurementSeries &series, int row)
{
    QStringList cells;
    for (int column = 0; column < MeasurementSeries::ColumnCount; ++column)
        cells << (row < 0 ? MeasurementSeries::HeaderText(column) : series.CellText(row, column, false));
    return cells;
}

} // namespace

QString SeriesPlainText(const MeasurementSeries &series)
{
    QString text = Line(series, -1).join(u'\t') + u'\n';
    for (int row = 0; row < series.rowCount(); ++row)
        text += Line(series, row).join(u'\t') + u'\n';
    return text;
}

QString SeriesHtml(const MeasurementSeries &series)
{
    QString html = QStringLiteral("<table>\n<thead>\n<tr>");
    for (const QString &cell : Line(series, -1))
        html += QStringLiteral("<th>%1</th>").arg(cell.toHtmlEscaped());
    html += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    for (int row = 0; row < series.rowCount(); ++row) {
        html += QStringLiteral("<tr>");
        for (const QString &cell : Line(series, row))
            html += QStringLiteral("<td>%1</td>").arg(cell.toHtmlEscaped());
        html += QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</tbody>\n</table>\n");
}

// The object has no owner yet: the caller must delete it or hand it on, for instance to the
// clipboard, which takes ownership.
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
    // Starting at -1 sends the header through the same joining and line ending as the rows, so an
    // empty series still gives the mark and a header line.
    for (int row = -1; row < series.rowCount(); ++row)
        csv += Line(series, row).join(u';').toUtf8() + "\r\n";
    return csv;
}

void SaveSeriesCsv(const MeasurementSeries &series, const QString &fileName)
{
    WriteWholeFile(SeriesCsv(series), fileName, QStringLiteral("Die Tabelle"));
}
