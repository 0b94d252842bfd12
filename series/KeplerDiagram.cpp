/*
 * Draws flights as period over orbit radius, each raised to a chosen power, with the law's curve
 * or fitted line, and puts the same picture into words. The layout does the geometry first: axis
 * ranges from the rows, then margins from the label widths, then points, curve and line placed
 * through At(). Painting builds a fresh layout for its area and only draws what that holds, so
 * both must format tick numbers alike and agree on the order of the tick labels. The description
 * does not use the layout; it repeats the fit from the series' rows.
 */
#include "KeplerDiagram.h"

#include "MeasurementSeries.h"
#include "OrbitModel.h"
#include "SeriesColours.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <span>

namespace {

constexpr double EarthRadiusKm = static_cast<double>(EarthRadius / MetresPerKilometre);
constexpr double SecondsPerHour = 3600;
constexpr int CurvePoints = 200;

// The smallest step of 1, 2 or 5 times a power of ten that divides the range into at most five.
double TickStep(double range)
{
    // The range must be above zero for the logarithm. For 56.378, a fifth is about 11.3, so the
    // magnitude is 10; a step of 10 would give 5.6 parts, 20 gives 2.8 and is taken.
    const double magnitude = std::pow(10.0, std::floor(std::log10(range / 5)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (range / (factor * magnitude) <= 5)
            return factor * magnitude;
    }
    // Reached only if rounding in the logarithm lets even the factor 10 miss the limit.
    return 10 * magnitude;
}

// The ticks' numbers with as many decimals as the step needs: 0,5 and 1, never 0,30000000000000004.
QString TickText(double value, double step)
{
    // A step of 0.5 has the logarithm -0.3, floored to -1: one decimal. The tiny addend keeps a
    // step such as 0.1 from falling to the next lower whole number through rounding, which would
    // add a decimal. Steps of 1 and more give none.
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    return QLocale().toString(value, 'f', decimals);
}

QList<double> Ticks(double max, double step)
{
    // Multiplying instead of adding up keeps rounding errors from growing along the axis. The half
    // step of tolerance keeps the last tick, which lies on the maximum itself. As 0 is the first
    // tick, the list is not empty for a maximum of 0 or more, which the layout's use of
    // XTicks.back() needs.
    QList<double> ticks;
    for (int i = 0; i * step <= max + step / 2; ++i)
        ticks.append(i * step);
    return ticks;
}

QString Superscript(int power)
{
    switch (power) {
    case 2:
        return QStringLiteral("²");
    case 3:
        return QStringLiteral("³");
    // Power 1 is written without an exponent, so the short title becomes "T (h)".
    default:
        return {};
    }
}

QString SpokenPower(int power)
{
    return power == 1 ? QString() : QStringLiteral(" hoch %1").arg(power);
}

// A marker of its own for each height, beside its colour: points that lie close together (0,
// 400 and 800 km beside a geostationary orbit) still show as several.
void DrawMarker(QPainter &painter, const QPointF &at, double size, int height)
{
    // The shapes repeat after four heights, from where only the colour tells them apart. The
    // factors bring circle, square and diamond to nearly the same area, about 3.1 to 3.2 times
    // size².
    switch (height % 4) {
    case 0:
        painter.drawEllipse(at, size, size);
        break;
    case 1:
        painter.drawRect(QRectF(at - QPointF(size, size) * 0.9, QSizeF(size, size) * 1.8));
        break;
    case 2:
        painter.drawPolygon(QPolygonF({at + QPointF(0, -1.2 * size), at + QPointF(1.1 * size, 0.8 * size),
                                       at + QPointF(-1.1 * size, 0.8 * size)}));
        break;
    default:
        painter.drawPolygon(QPolygonF({at + QPointF(0, -1.25 * size), at + QPointF(1.25 * size, 0),
                                       at + QPointF(0, 1.25 * size), at + QPointF(-1.25 * size, 0)}));
        break;
    }
}

} // namespace

QString PeriodAxisTitle(int power)
{
    if (power == 1)
        return QStringLiteral("Umlaufdauer T (h)");
    // Both places marked %1 take the same exponent: power 2 gives "T² (h²)".
    return QStringLiteral("T%1 (h%1)").arg(Superscript(power));
}

QString RadiusAxisTitle(int power)
{
    if (power == 1)
        return QStringLiteral("Bahnradius r (1000 km)");
    return QStringLiteral("r%1 ((1000 km)%1)").arg(Superscript(power));
}

// The order matters: the Y range needs the X axis's end, the margins need the tick and law texts,
// and At() needs both maxima and the final Plot. Points, curve and line can therefore only be
// placed last.
KeplerDiagramLayout::KeplerDiagramLayout(const QList<FlightRecord> &rows, KeplerAxes axes, const QRectF &area,
                                         const QFontMetricsF &metrics, bool law)
    : Axes(axes)
{
    // Without rows, the range of the program's heights.
    double largest =
        rows.isEmpty() ? EarthRadiusKm + static_cast<double>(MaxAltitude / MetresPerKilometre) : EarthRadiusKm;
    for (const FlightRecord &row : rows)
        largest = std::max(largest, row.RadiusKm);
    const double largestX = std::pow(largest / 1000, Axes.RadiusPower);
    XStep = TickStep(largestX);
    // Five per cent of air beyond the widest orbit, then up to a whole step. Without rows and at
    // power 1: 56.378 × 1.05 ≈ 59.2, which a step of 20 rounds up to 60.
    MaxX = std::ceil(largestX * 1.05 / XStep) * XStep;
    // The law's period at the axis's end lies above every row's.
    const double maxRadiusKm = std::pow(MaxX, 1.0 / Axes.RadiusPower) * 1000;
    double topY = std::pow(static_cast<double>(KeplerCurvePeriod(maxRadiusKm)) / SecondsPerHour, Axes.PeriodPower);
    // The rows are still compared, so a measured period above the law's would widen the axis
    // rather than leave the plot.
    for (const FlightRecord &row : rows)
        topY = std::max(topY, std::pow(static_cast<double>(row.PeriodSeconds) / SecondsPerHour, Axes.PeriodPower));
    YStep = TickStep(topY);
    MaxY = std::ceil(topY / YStep) * YStep;
    XTicks = Ticks(MaxX, XStep);
    YTicks = Ticks(MaxY, YStep);

    if (law && Axes.ShowsCurve())
        LawText = QStringList{QStringLiteral("T = 2π √(r³ / GM)")};
    if (law && Axes.ShowsLine() && !rows.isEmpty()) {
        // The span only views the list's own memory, so the rows are not copied for the fit.
        Line = FitKeplerLine(std::span(rows.constData(), static_cast<std::size_t>(rows.size())));
        LawText = KeplerLineText(*Line);
    }

    // Room for the tick labels and the axis titles left and below, as wide as the labels are, and
    // above for the formula or the slope, where no point, curve or line can run through them.
    const double height = metrics.height();
    double widestY = 0;
    for (const double tick : std::as_const(YTicks))
        widestY = std::max(widestY, metrics.horizontalAdvance(TickText(tick, YStep)));
    const double lastX = metrics.horizontalAdvance(TickText(XTicks.back(), XStep));
    const double lawLines = static_cast<double>(LawText.size());
    // With two law lines the top margin is 2.8 text heights. The label starts at 0.2 and ends at
    // 2.2, which leaves 0.6 free above the plot.
    const double top = LawText.isEmpty() ? height : height * (lawLines + 0.8);
    // On the left, the numbers end 0.3 heights before the plot, so the widest starts 1.3 heights
    // from the area's edge; the turned title takes 0.2 to 1.2. On the right, the last number is
    // centred on the plot's edge and half of it juts out.
    Plot = area.adjusted(height * 1.6 + widestY, top, -std::max(height * 1.5, lastX / 2 + 4), -height * 3);
    double widest = 0;
    for (const QString &line : std::as_const(LawText))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    LawLabel = QRectF(Plot.left() + height * 0.5, area.top() + height * 0.2,
                      std::min(widest, area.right() - Plot.left() - height * 0.5), height * lawLines);
    // The labels of the X ticks go in first and those of the Y ticks after them; the painting
    // finds a Y label at XTicks.size() + i.
    for (const double tick : std::as_const(XTicks)) {
        const double x = Plot.left() + Plot.width() * tick / MaxX;
        const double width = metrics.horizontalAdvance(TickText(tick, XStep));
        TickLabels.append(QRectF(x - width / 2, Plot.bottom() + 2, width, height));
    }
    for (const double tick : std::as_const(YTicks)) {
        const double y = Plot.bottom() - Plot.height() * tick / MaxY;
        const double width = metrics.horizontalAdvance(TickText(tick, YStep));
        TickLabels.append(QRectF(Plot.left() - height * 0.3 - width, y - height / 2, width, height));
    }

    // Turned up beside the plot and centred on it: a small picture has no room for the long title.
    PeriodTitle = PeriodAxisTitle(Axes.PeriodPower);
    // The title is centred on the plot, not on the area, so the nearer of the area's two edges
    // limits it to twice that distance.
    const double reach = std::min(Plot.center().y() - area.top(), area.bottom() - Plot.center().y());
    if (metrics.horizontalAdvance(PeriodTitle) > 2 * reach)
        PeriodTitle = QStringLiteral("T%1 (h%1)").arg(Superscript(Axes.PeriodPower));

    // One point for each row in the same order, because the painting looks up colour and marker by
    // the point's index.
    for (const FlightRecord &row : rows)
        Points.append(At(row.RadiusKm, static_cast<double>(row.PeriodSeconds)));
    if (law && Axes.ShowsCurve()) {
        // Both ends count, which makes 201 points, from the Earth's surface to the right end of
        // the axis.
        for (int i = 0; i <= CurvePoints; ++i) {
            const double radiusKm = EarthRadiusKm + (maxRadiusKm - EarthRadiusKm) * i / CurvePoints;
            Curve.append(At(radiusKm, static_cast<double>(KeplerCurvePeriod(radiusKm))));
        }
    }
    if (Line) {
        // The slope is in s² per (1000 km)³, the axis in h².
        const double slope = Line->Slope / (SecondsPerHour * SecondsPerHour);
        // The line ends where it first meets the plot's border, right or top. For a single flight
        // at r = 42,164 km on axes of r³ and T², MaxX is 80,000 and MaxY 800; a slope of 0.00764
        // reaches about 611 there, so it ends at the right.
        const QPointF end = slope * MaxX <= MaxY ? QPointF(MaxX, slope * MaxX) : QPointF(MaxY / slope, MaxY);
        LineDrawn = QLineF(Plot.bottomLeft(), QPointF(Plot.left() + Plot.width() * end.x() / MaxX,
                                                      Plot.bottom() - Plot.height() * end.y() / MaxY));
    }
}

QPointF KeplerDiagramLayout::At(double radiusKm, double periodSeconds) const
{
    // The powers are taken before the scaling, so the axes stay evenly divided. Y is subtracted
    // from the bottom because the painter's y grows downwards. On axes up to 60 and 50 at power 1,
    // 7,178 km and 6,052 s lie 12% across and 3.4% up.
    const double x = std::pow(radiusKm / 1000, Axes.RadiusPower);
    const double y = std::pow(periodSeconds / SecondsPerHour, Axes.PeriodPower);
    return {Plot.left() + Plot.width() * x / MaxX, Plot.bottom() - Plot.height() * y / MaxY};
}

QStringList KeplerLineText(const KeplerLine &line)
{
    const QLocale locale;
    // The sign is set apart from the number, which is why the number is formatted without its own;
    // a deviation of zero gets a plus.
    const QString sign = line.DeviationPercent < 0 ? QStringLiteral("−") : QStringLiteral("+");
    return {QStringLiteral("Steigung %1 s² / (1000 km)³").arg(locale.toString(std::round(line.Slope), 'f', 0)),
            QStringLiteral("Abweichung von 4π² / GM: %1%2 %")
                .arg(sign, locale.toString(std::abs(line.DeviationPercent), 'f', 2))};
}

void PaintKeplerDiagram(QPainter &painter, const QRectF &area, const QList<FlightRecord> &rows, KeplerAxes axes,
                        const KeplerDiagramOptions &options)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, options.Paper);
    // Margins are measured with the painter's current font, so the caller has to set the font
    // before this call.
    const QFontMetricsF metrics(painter.font());
    const KeplerDiagramLayout layout(rows, axes, area, metrics, options.ShowLaw);
    const QRectF &plot = layout.Plot;
    const QColor &ink = options.Ink;

    QColor grid = ink;
    grid.setAlphaF(0.25);
    for (int i = 0; i < layout.XTicks.size(); ++i) {
        const double x = plot.left() + plot.width() * layout.XTicks.at(i) / layout.MaxX;
        painter.setPen(grid);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(ink);
        painter.drawText(layout.TickLabels.at(i), Qt::AlignCenter, TickText(layout.XTicks.at(i), layout.XStep));
    }
    for (int i = 0; i < layout.YTicks.size(); ++i) {
        const double y = plot.bottom() - plot.height() * layout.YTicks.at(i) / layout.MaxY;
        painter.setPen(grid);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(ink);
        // Skips the X labels, which come first in the list.
        painter.drawText(layout.TickLabels.at(layout.XTicks.size() + i), Qt::AlignRight | Qt::AlignVCenter,
                         TickText(layout.YTicks.at(i), layout.YStep));
    }
    painter.setPen(QPen(ink, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawText(QRectF(plot.left(), plot.bottom() + metrics.height() * 1.4, plot.width(), metrics.height()),
                     Qt::AlignCenter, RadiusAxisTitle(axes.RadiusPower));
    // The inner save confines the turned coordinates to the title. After the turn, x runs up the
    // page and y to the right, so a box centred on x = 0 is centred on the plot's height.
    painter.save();
    painter.translate(area.left() + metrics.height() * 0.2, plot.center().y());
    painter.rotate(-90);
    // As long as the title, not the plot: a text wider than its box would be cut to it.
    const double titleLength = std::max(plot.height(), metrics.horizontalAdvance(layout.PeriodTitle) + 2);
    painter.drawText(QRectF(-titleLength / 2, 0, titleLength, metrics.height()), Qt::AlignCenter, layout.PeriodTitle);
    painter.restore();

    // The stroke grows with the picture's shorter side: 500 gives 2 and markers of size 6, while
    // below 375 it stays at 1.5.
    const double width = std::max(1.5, std::min(area.width(), area.height()) / 250);
    painter.setPen(QPen(ink, width));
    if (!layout.Curve.isEmpty())
        painter.drawPolyline(layout.Curve);
    if (layout.Line)
        painter.drawLine(layout.LineDrawn);
    painter.setPen(ink);
    painter.drawText(layout.LawLabel, Qt::AlignLeft | Qt::AlignTop, layout.LawText.join(u'\n'));
    // The points come last, over curve and line; where markers overlap, the later row covers the
    // earlier one.
    if (options.ShowPoints) {
        for (int i = 0; i < layout.Points.size(); ++i) {
            painter.setPen(QPen(ink, 1));
            painter.setBrush(RowColour(rows, i));
            DrawMarker(painter, layout.Points.at(i), 3 * width, HeightNumber(rows, i));
        }
    }
    painter.restore();
}

QString DescribeKeplerDiagram(const MeasurementSeries &series, KeplerAxes axes)
{
    const QString period = axes.PeriodPower == 1
                               ? QStringLiteral("Umlaufdauer T in Stunden")
                               : QStringLiteral("T%1 in Stunden%1").arg(SpokenPower(axes.PeriodPower));
    const QString radius = axes.RadiusPower == 1
                               ? QStringLiteral("Bahnradius r in 1000 km")
                               : QStringLiteral("r%1 in 1000 km%1").arg(SpokenPower(axes.RadiusPower));
    QString text = QStringLiteral("%1 über %2").arg(period, radius);
    if (axes.ShowsCurve())
        text += QStringLiteral(", mit der Kurve T = 2π mal Wurzel aus r hoch 3 durch GM");
    // Without rows the fit returns zeros, which would be read out as a real slope.
    if (axes.ShowsLine() && series.rowCount() > 0) {
        const QList<FlightRecord> &rows = series.Rows();
        const KeplerLine line = FitKeplerLine(std::span(rows.constData(), static_cast<std::size_t>(rows.size())));
        const QLocale locale;
        text += QStringLiteral(", mit der Geraden durch den Ursprung: Steigung %1 Sekunden hoch 2 je 1000 km hoch 3, "
                               "%2 Prozent %3 als 4 Pi Quadrat durch GM")
                    .arg(locale.toString(std::round(line.Slope), 'f', 0),
                         locale.toString(std::abs(line.DeviationPercent), 'f', 2),
                         line.DeviationPercent < 0 ? QStringLiteral("kleiner") : QStringLiteral("größer"));
    }
    // This return also guarantees that the loop below runs at least once, on which the last
    // replacement relies.
    if (series.rowCount() == 0)
        return text + QStringLiteral("; noch keine Messpunkte.");
    text += u':';
    for (int i = 0; i < series.rowCount(); ++i)
        text += QStringLiteral(" Flug %1 bei r = %2 km, T = %3 s;")
                    .arg(i + 1)
                    .arg(series.CellText(i, MeasurementSeries::Radius),
                         series.CellText(i, MeasurementSeries::PeriodSeconds));
    // Each flight ends in a semicolon; the last one becomes the full stop.
    text.back() = u'.';
    return text;
}
