#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class MeasurementSeries;
class QFontMetricsF;
class QPainter;

// "Bahnen im Vergleich": every row's orbit as a circle round the Earth, all at one scale that
// fits the largest into the area, the Earth to the same scale.
struct OrbitCircle {
    double Radius = 0; // pixels
    QColor Colour;
    Qt::PenStyle Style = Qt::SolidLine;
    // Each height is labelled once, at its first row's circle; a height flown again has none.
    QString Label;   // "800 km"
    QPointF LabelAt; // the dot on the circle that the label belongs to
    QRectF LabelBox; // where the text goes, clear of every other label
};
struct OrbitComparisonLayout {
    QPointF Centre;
    double EarthRadius = 0; // pixels
    QRectF EarthLabel;      // "Erde", where the Earth is large enough for it
    double DotRadius = 0;   // of the dot each label belongs to, drawn over every label
    QList<OrbitCircle> Circles;
};
OrbitComparisonLayout LayOutComparison(const MeasurementSeries &series, const QRectF &area,
                                       const QFontMetricsF &metrics);

// Draws the comparison in ink on paper: the screen's palette, or black on white for print.
void PaintComparison(QPainter &painter, const MeasurementSeries &series, const QRectF &area, const QColor &ink,
                     const QColor &paper);

// The comparison in words, for a screen reader: every orbit with its height and radius.
QString DescribeComparison(const MeasurementSeries &series);
