#include "SeriesExport.h"

#include "MeasurementSeries.h"
#include "OrbitPicture.h"

#include <QMimeData>
#include <QStringList>

namespace {

QStringList Line(const MeasurementSeries &series, int row, bool grouped)
{
    QStringList cells;
    for (int column = 0; column < MeasurementSeries::ColumnCount; ++column)
        cells << (row < 0 ? MeasurementSeries::HeaderText(column) : series.CellText(row, column, grouped));
    return cells;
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

void SaveSeriesCsv(const MeasurementSeries &series, const QString &fileName)
{
    WriteWholeFile(SeriesCsv(series), fileName, QStringLiteral("Die Tabelle"));
}
