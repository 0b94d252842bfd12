#include "KeplerDiagram.h"

#include "FlightRecord.h"
#include "MeasurementSeries.h"
#include "OrbitComparison.h"
#include "OrbitModel.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double EarthRadiusKm = static_cast<double>(EarthRadius / MetresPerKilometre);
constexpr double SecondsPerHour = 3600;
constexpr int CurvePoints = 200;

// The smallest step of 1, 2 or 5 times a power of ten that divides the range into at most five.
double TickStep(double range)
{
    const double magnitude = std::pow(10.0, std::floor(std::log10(range / 5)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (range / (factor * magnitude) <= 5)
            return factor * magnitude;
    }
    return 10 * magnitude;
}

QString Number(double value)
{
    return QLocale().toString(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace

KeplerDiagramLayout::KeplerDiagramLayout(const MeasurementSeries &series, const QRectF &area, double labelHeight)
{
    // Without rows, the range of the program's heights.
    double largest =
        series.Rows().isEmpty() ? EarthRadiusKm + static_cast<double>(MaxAltitude / MetresPerKilometre) : EarthRadiusKm;
    for (const FlightRecord &row : series.Rows())
        largest = std::max(largest, row.RadiusKm);
    RadiusStep = TickStep(largest / 1000);
    MaxRadius = std::ceil(largest / 1000 * 1.05 / RadiusStep) * RadiusStep;
    const double topPeriod = static_cast<double>(KeplerCurvePeriod(MaxRadius * 1000)) / SecondsPerHour;
    PeriodStep = TickStep(topPeriod);
    MaxPeriod = std::ceil(topPeriod / PeriodStep) * PeriodStep;

    // Room for the tick labels and the axis titles left and below.
    Plot = area.adjusted(labelHeight * 4.5, labelHeight * 1, -labelHeight * 1.5, -labelHeight * 3);
    for (const FlightRecord &row : series.Rows())
        Points.append(At(row.RadiusKm, static_cast<double>(row.PeriodSeconds)));
    for (int i = 0; i <= CurvePoints; ++i) {
        const double radiusKm = EarthRadiusKm + (MaxRadius * 1000 - EarthRadiusKm) * i / CurvePoints;
        Curve.append(At(radiusKm, static_cast<double>(KeplerCurvePeriod(radiusKm))));
    }
}

QPointF KeplerDiagramLayout::At(double radiusKm, double periodSeconds) const
{
    return {Plot.left() + Plot.width() * radiusKm / 1000 / MaxRadius,
            Plot.bottom() - Plot.height() * periodSeconds / SecondsPerHour / MaxPeriod};
}

void PaintKeplerDiagram(QPainter &painter, const MeasurementSeries &series, const QRectF &area, const QColor &ink,
                        const QColor &paper)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, paper);
    const QFontMetricsF metrics(painter.font());
    const KeplerDiagramLayout layout(series, area, metrics.height());
    const QRectF &plot = layout.Plot;

    QColor grid = ink;
    grid.setAlphaF(0.25);
    for (double r = 0; r <= layout.MaxRadius + layout.RadiusStep / 2; r += layout.RadiusStep) {
        const double x = layout.At(r * 1000, 0).x();
        painter.setPen(grid);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(ink);
        painter.drawText(QRectF(x - 40, plot.bottom() + 2, 80, metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                         Number(r));
    }
    for (double t = 0; t <= layout.MaxPeriod + layout.PeriodStep / 2; t += layout.PeriodStep) {
        const double y = layout.At(0, t * SecondsPerHour).y();
        painter.setPen(grid);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(ink);
        painter.drawText(QRectF(area.left(), y - metrics.height() / 2, plot.left() - area.left() - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, Number(t));
    }
    painter.setPen(QPen(ink, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawText(QRectF(plot.left(), plot.bottom() + metrics.height() * 1.4, plot.width(), metrics.height()),
                     Qt::AlignCenter, QStringLiteral("Bahnradius r (1000 km)"));
    painter.save();
    painter.translate(area.left() + metrics.height() * 0.2, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), metrics.height()), Qt::AlignCenter,
                     QStringLiteral("Umlaufdauer T (h)"));
    painter.restore();

    const double width = std::max(1.5, std::min(area.width(), area.height()) / 250);
    painter.setPen(QPen(ink, width));
    painter.drawPolyline(layout.Curve);
    painter.drawText(QRectF(plot.left() + 8, plot.top() + 4, plot.width() - 16, metrics.height()),
                     Qt::AlignLeft | Qt::AlignTop, QStringLiteral("T = 2π √(r³ / GM)"));
    for (int i = 0; i < layout.Points.size(); ++i) {
        painter.setPen(QPen(ink, 1));
        painter.setBrush(RowColour(series, i));
        painter.drawEllipse(layout.Points.at(i), 3 * width, 3 * width);
    }
    painter.restore();
}

QString DescribeKeplerDiagram(const MeasurementSeries &series)
{
    QString text = QStringLiteral("Umlaufdauer T in Stunden über dem Bahnradius r in 1000 km, mit der Kurve "
                                  "T = 2π mal Wurzel aus r hoch 3 durch GM");
    if (series.rowCount() == 0)
        return text + QStringLiteral("; noch keine Messpunkte.");
    text += u':';
    for (int i = 0; i < series.rowCount(); ++i)
        text += QStringLiteral(" Flug %1 bei r = %2 km, T = %3 s;")
                    .arg(i + 1)
                    .arg(series.CellText(i, MeasurementSeries::Radius),
                         series.CellText(i, MeasurementSeries::PeriodSeconds));
    text.back() = u'.';
    return text;
}

KeplerDiagram::KeplerDiagram(const MeasurementSeries *series, QWidget *parent)
    : QWidget(parent)
    , Series(series)
{
    setAccessibleName(QStringLiteral("Drittes Keplersches Gesetz"));
    // On the Tab chain, so that a screen reader meets the picture and reads its description.
    setFocusPolicy(Qt::TabFocus);
    setMinimumSize(260, 200);
    for (auto signal : {&MeasurementSeries::rowsInserted, &MeasurementSeries::rowsRemoved})
        connect(series, signal, this, &KeplerDiagram::SeriesChanged);
    connect(series, &MeasurementSeries::modelReset, this, &KeplerDiagram::SeriesChanged);
    SeriesChanged();
}

void KeplerDiagram::SeriesChanged()
{
    setAccessibleDescription(DescribeKeplerDiagram(*Series));
    update();
}

void KeplerDiagram::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintKeplerDiagram(painter, *Series, rect(), palette().color(QPalette::Text), palette().color(QPalette::Base));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DashLine));
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}
