/*
 * Turns the series into a picture of its orbits at one scale, and into words saying the same.
 * LayOutComparison settles the scale and the places without painting: it goes through the rows in
 * order and finds each new height's label a spot among those already taken. PaintComparison asks
 * for that layout anew at each call and draws from back to front: paper, Earth, circles, labels.
 * DescribeComparison reads the rows directly and needs no layout.
 */
#include "OrbitComparison.h"

#include "MeasurementSeries.h"
#include "OrbitModel.h"
#include "SeriesColours.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double EarthRadiusKm = static_cast<double>(EarthRadius / MetresPerKilometre);

// Room left round the largest circle for its label.
constexpr double Margin = 0.2;

// Sums the areas the box shares with the taken ones; a disjoint one adds 0, as its intersection is
// empty. The result is 0 only where the box is free, which is what ends the search for a label's
// place.
double Overlap(const QRectF &box, const QList<QRectF> &taken)
{
    double overlap = 0;
    for (const QRectF &other : taken) {
        const QRectF both = box.intersected(other);
        overlap += both.width() * both.height();
    }
    return overlap;
}

// The dot counts as its bounding square, so that Overlap can treat it like a label's box.
QRectF DotAround(const QPointF &centre, double radius)
{
    return {centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)};
}

// Where a label of this size goes for the dot at angle on a circle: just outside it, however the
// text's box meets the circle, pushed out by steps label heights more, and never beyond the area.
QRectF LabelBoxAt(const QPointF &centre, double radius, double angle, int steps, const QSizeF &size, const QRectF &area,
                  double gap)
{
    // The painter's y grows downwards, so the sine is negated: angles run anticlockwise from the
    // right, and π/4 is the upper right.
    const QPointF outwards(std::cos(angle), -std::sin(angle));
    // How far the box extends from its centre towards the circle. A box of 40 by 12 gives 20 at
    // angle 0, 6 at π/2 and about 18.4 at π/4.
    const double reach = size.width() / 2 * std::abs(outwards.x()) + size.height() / 2 * std::abs(outwards.y());
    QRectF box(QPointF(), size);
    box.moveCenter(centre + outwards * (radius + reach + gap + steps * size.height()));
    // Pushing the box back inside comes last, so near the edge it may slide over its own circle.
    // The area must be at least as large as the box, since std::clamp needs its lower bound not
    // above the upper.
    return box.translated(std::clamp(box.left(), area.left(), area.right() - box.width()) - box.left(),
                          std::clamp(box.top(), area.top(), area.bottom() - box.height()) - box.top());
}

} // namespace

OrbitComparisonLayout LayOutComparison(const MeasurementSeries &series, const QRectF &area,
                                       const QFontMetricsF &metrics)
{
    OrbitComparisonLayout layout;
    layout.Centre = area.center();
    // Starting from the Earth keeps the divisor of the scale above zero when there are no rows.
    double largest = EarthRadiusKm;
    for (const FlightRecord &row : series.Rows())
        largest = std::max(largest, row.RadiusKm);
    // In an area of 400 by 300 the largest circle gets a radius of 150 × 0.8 = 120, which leaves
    // 30 to the nearer edges.
    const double scale = std::min(area.width(), area.height()) / 2 * (1 - Margin) / largest;
    layout.EarthRadius = EarthRadiusKm * scale;
    QList<QRectF> taken;
    const QSizeF earthText = metrics.size(0, QStringLiteral("Erde"));
    if (layout.EarthRadius * 2 > earthText.width() + 4) {
        layout.EarthLabel = QRectF(QPointF(), earthText);
        layout.EarthLabel.moveCenter(layout.Centre);
        taken.append(layout.EarthLabel);
    }
    const double gap = std::max(2.0, std::min(area.width(), area.height()) / 100);
    // Twice the line width that PaintComparison works out by the same formula; change both
    // together. A shorter side of 300 gives a radius of 4.
    layout.DotRadius = 2 * std::max(2.0, std::min(area.width(), area.height()) / 200);
    QList<double> labelled;
    for (int i = 0; i < series.rowCount(); ++i) {
        const FlightRecord &row = series.Rows().at(i);
        OrbitCircle circle;
        circle.Radius = row.RadiusKm * scale;
        const int height = HeightNumber(series.Rows(), i);
        circle.Colour = OrbitColour(height);
        circle.Style = HeightPenStyle(height);
        // Compared exactly, as in DistinctHeights, so a row without a label shares its colour and
        // style with the labelled one.
        if (!labelled.contains(row.AltitudeKm)) {
            labelled.append(row.AltitudeKm);
            circle.Label = series.CellText(i, MeasurementSeries::Altitude) + QStringLiteral(" km");
            // Close heights' circles lie almost on each other: the first free place, searched round
            // the circle from the upper right and then further out, keeps every label apart.
            const QSizeF size = metrics.size(0, circle.Label) + QSizeF(4, 0);
            // Infinity makes the first candidate count whatever it covers, so every label gets a
            // place. An overlap of 0 ends both loops; if none of the 144 candidates is free, the
            // one covering least stays.
            double best = std::numeric_limits<double>::infinity();
            for (int steps = 0; steps < 6 && best > 0; ++steps) {
                for (int turn = 0; turn < 24 && best > 0; ++turn) {
                    const int side = turn % 2 == 0 ? 1 : -1;
                    // Swings to both sides in steps of 15°: turns 0, 1, 2, 3 give 45°, 30°, 60°,
                    // 15°, and turn 23 ends opposite the start at -135°.
                    const double angle = std::numbers::pi / 4 + side * ((turn + 1) / 2) * std::numbers::pi / 12;
                    const QRectF box = LabelBoxAt(layout.Centre, circle.Radius, angle, steps, size, area, gap);
                    const QPointF at = layout.Centre + QPointF(std::cos(angle), -std::sin(angle)) * circle.Radius;
                    // The dots are drawn over every label: neither this one's under another's
                    // dot, nor its dot on another's text.
                    const double overlap = Overlap(box, taken) + Overlap(DotAround(at, layout.DotRadius), taken);
                    if (overlap < best) {
                        best = overlap;
                        circle.LabelBox = box;
                        circle.LabelAt = at;
                    }
                }
            }
            // Later rows must keep clear of both the text and the dot, so earlier rows have the
            // first choice.
            taken.append(circle.LabelBox);
            taken.append(DotAround(circle.LabelAt, layout.DotRadius));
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
    // The layout measures with the font the labels are drawn in, so the caller sets the painter's
    // font beforehand.
    const QFontMetricsF metrics(painter.font());
    const OrbitComparisonLayout layout = LayOutComparison(series, area, metrics);
    painter.setPen(QPen(ink, 1));
    painter.setBrush(QColor(0x80, 0x80, 0x80));
    painter.drawEllipse(layout.Centre, layout.EarthRadius, layout.EarthRadius);
    if (!layout.EarthLabel.isNull())
        painter.drawText(layout.EarthLabel, Qt::AlignCenter, QStringLiteral("Erde"));
    painter.setBrush(Qt::NoBrush);
    const double width = std::max(2.0, std::min(area.width(), area.height()) / 200);
    for (const OrbitCircle &circle : layout.Circles) {
        painter.setPen(QPen(circle.Colour, width, circle.Style, Qt::FlatCap));
        painter.drawEllipse(layout.Centre, circle.Radius, circle.Radius);
    }
    // The labels over all circles: a dot in the orbit's colour where the label belongs, a thin
    // line to a label that had to move away from it, the text in ink.
    for (const OrbitCircle &circle : layout.Circles) {
        if (circle.Label.isEmpty())
            continue;
        // The point of the label's box closest to the dot, or the dot's own centre where it lies
        // within the box.
        const QPointF nearest(std::clamp(circle.LabelAt.x(), circle.LabelBox.left(), circle.LabelBox.right()),
                              std::clamp(circle.LabelAt.y(), circle.LabelBox.top(), circle.LabelBox.bottom()));
        if (QLineF(circle.LabelAt, nearest).length() > 4 * width) {
            painter.setPen(QPen(ink, 1));
            painter.drawLine(circle.LabelAt, nearest);
        }
        painter.setPen(QPen(ink, 1));
        painter.setBrush(circle.Colour);
        painter.drawEllipse(circle.LabelAt, layout.DotRadius, layout.DotRadius);
        painter.drawText(circle.LabelBox, Qt::AlignCenter, circle.Label);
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
    // Each flight's part ends in a semicolon; the last becomes the full stop. The early return for
    // an empty series keeps this from replacing the colon.
    text.back() = u'.';
    return text;
}
