#include "OrbitComparison.h"

#include "MeasurementSeries.h"
#include "OrbitModel.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double EarthRadiusKm = static_cast<double>(EarthRadius / MetresPerKilometre);

// Room left round the largest circle for its label.
constexpr double Margin = 0.2;

} // namespace

QColor OrbitColour(int row)
{
    // Okabe and Ito's colours without their yellow and their black, which vanish on white or on
    // a dark theme's background, and without their reddish purple, which red-green colour blind
    // eyes hardly tell from their blue.
    static constexpr std::array<QRgb, 5> colours{0x0072B2, 0xE69F00, 0x009E73, 0xD55E00, 0x56B4E9};
    return QColor(colours[static_cast<std::size_t>(row) % colours.size()]);
}

namespace {

// The heights of the series, each once, in the order first flown.
QList<double> Heights(const MeasurementSeries &series)
{
    QList<double> heights;
    for (const FlightRecord &row : series.Rows()) {
        if (!heights.contains(row.AltitudeKm))
            heights.append(row.AltitudeKm);
    }
    return heights;
}

} // namespace

QColor RowColour(const MeasurementSeries &series, int row)
{
    return OrbitColour(static_cast<int>(Heights(series).indexOf(series.Rows().at(row).AltitudeKm)));
}

OrbitComparisonLayout LayOutComparison(const MeasurementSeries &series, const QRectF &area)
{
    OrbitComparisonLayout layout;
    layout.Centre = area.center();
    double largest = EarthRadiusKm;
    for (const FlightRecord &row : series.Rows())
        largest = std::max(largest, row.RadiusKm);
    const double scale = std::min(area.width(), area.height()) / 2 * (1 - Margin) / largest;
    layout.EarthRadius = EarthRadiusKm * scale;
    // A height flown again shares its circle's colour and label: one label for each height.
    const QList<double> heights = Heights(series);
    QList<double> labelled;
    for (int i = 0; i < series.rowCount(); ++i) {
        const FlightRecord &row = series.Rows().at(i);
        OrbitCircle circle;
        circle.Radius = row.RadiusKm * scale;
        const qsizetype label = heights.indexOf(row.AltitudeKm);
        circle.Colour = OrbitColour(static_cast<int>(label));
        if (!labelled.contains(row.AltitudeKm)) {
            labelled.append(row.AltitudeKm);
            circle.Label = series.CellText(i, MeasurementSeries::Altitude) + QStringLiteral(" km");
            // Each label at its own angle round the circle, so that close orbits keep theirs apart.
            const double angle =
                std::numbers::pi / 4
                + 2 * std::numbers::pi * static_cast<double>(label) / static_cast<double>(heights.size());
            circle.LabelAt = layout.Centre + QPointF(std::cos(angle), -std::sin(angle)) * circle.Radius;
        }
        layout.Circles.append(circle);
    }
    return layout;
}

void PaintComparison(QPainter &painter, const MeasurementSeries &series, const QRectF &area, const QColor &ink,
                     const QColor &paper)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, paper);
    const OrbitComparisonLayout layout = LayOutComparison(series, area);
    painter.setPen(QPen(ink, 1));
    painter.setBrush(QColor(0x80, 0x80, 0x80));
    painter.drawEllipse(layout.Centre, layout.EarthRadius, layout.EarthRadius);
    painter.drawText(QRectF(layout.Centre - QPointF(layout.EarthRadius, layout.EarthRadius),
                            QSizeF(2 * layout.EarthRadius, 2 * layout.EarthRadius)),
                     Qt::AlignCenter, layout.EarthRadius > 14 ? QStringLiteral("Erde") : QString());
    painter.setBrush(Qt::NoBrush);
    const double width = std::max(2.0, std::min(area.width(), area.height()) / 200);
    for (const OrbitCircle &circle : layout.Circles) {
        painter.setPen(QPen(circle.Colour, width));
        painter.drawEllipse(layout.Centre, circle.Radius, circle.Radius);
    }
    // The labels over all circles: a dot in the orbit's colour where the label belongs, the text in ink.
    const QFontMetricsF metrics(painter.font());
    for (const OrbitCircle &circle : layout.Circles) {
        if (circle.Label.isEmpty())
            continue;
        painter.setPen(QPen(ink, 1));
        painter.setBrush(circle.Colour);
        painter.drawEllipse(circle.LabelAt, 2 * width, 2 * width);
        const QPointF outwards = (circle.LabelAt - layout.Centre) / circle.Radius;
        QRectF text = metrics.boundingRect(circle.Label);
        // Just outside the circle, however the text's box meets it, and never beyond the area.
        const double reach = text.width() / 2 * std::abs(outwards.x()) + text.height() / 2 * std::abs(outwards.y());
        text.moveCenter(circle.LabelAt + outwards * (reach + 2 * width));
        text = text.translated(std::clamp(text.left(), area.left(), area.right() - text.width()) - text.left(),
                               std::clamp(text.top(), area.top(), area.bottom() - text.height()) - text.top());
        painter.drawText(text, Qt::AlignCenter, circle.Label);
    }
    painter.restore();
}

QString DescribeComparison(const MeasurementSeries &series)
{
    if (series.rowCount() == 0)
        return QStringLiteral("Nur die Erde: noch kein Flug in der Messreihe.");
    QString text = QStringLiteral("Die Erde und %1 Bahnen im selben Maßstab:").arg(series.rowCount());
    if (series.rowCount() == 1)
        text = QStringLiteral("Die Erde und eine Bahn im selben Maßstab:");
    for (int i = 0; i < series.rowCount(); ++i)
        text +=
            QStringLiteral(" Flug %1 in %2 km Höhe, Bahnradius %3 km;")
                .arg(i + 1)
                .arg(series.CellText(i, MeasurementSeries::Altitude), series.CellText(i, MeasurementSeries::Radius));
    text.back() = u'.';
    return text;
}

OrbitComparison::OrbitComparison(const MeasurementSeries *series, QWidget *parent)
    : QWidget(parent)
    , Series(series)
{
    setAccessibleName(QStringLiteral("Bahnen im Vergleich"));
    // On the Tab chain, so that a screen reader meets the picture and reads its description.
    setFocusPolicy(Qt::TabFocus);
    setMinimumSize(200, 200);
    for (auto signal : {&MeasurementSeries::rowsInserted, &MeasurementSeries::rowsRemoved})
        connect(series, signal, this, &OrbitComparison::SeriesChanged);
    connect(series, &MeasurementSeries::modelReset, this, &OrbitComparison::SeriesChanged);
    SeriesChanged();
}

void OrbitComparison::SeriesChanged()
{
    setAccessibleDescription(DescribeComparison(*Series));
    update();
}

void OrbitComparison::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintComparison(painter, *Series, rect(), palette().color(QPalette::Text), palette().color(QPalette::Base));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DashLine));
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}
