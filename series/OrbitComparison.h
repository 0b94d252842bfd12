#pragma once

#include "FlightRecord.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

class MeasurementSeries;
class QPainter;

// The colour of the n-th row's orbit, from a set that stays apart for red-green colour blindness
// (Okabe and Ito) and shows on light and dark backgrounds alike; after five it starts again.
QColor OrbitColour(int row);
// The colour of a row's orbit in the series: a height flown again keeps the colour it had first.
QColor RowColour(const MeasurementSeries &series, int row);

// "Bahnen im Vergleich": every row's orbit as a circle round the Earth, all at one scale that
// fits the largest into the area, the Earth to the same scale.
struct OrbitCircle {
    double Radius = 0; // pixels
    QColor Colour;
    QString Label;   // "800 km"
    QPointF LabelAt; // where the circle's label points to, on the circle
};
struct OrbitComparisonLayout {
    QPointF Centre;
    double EarthRadius = 0; // pixels
    QList<OrbitCircle> Circles;
};
OrbitComparisonLayout LayOutComparison(const MeasurementSeries &series, const QRectF &area);

// Draws the comparison in ink on paper: the screen's palette, or black on white for print.
void PaintComparison(QPainter &painter, const MeasurementSeries &series, const QRectF &area, const QColor &ink,
                     const QColor &paper);

// The comparison in words, for a screen reader: every orbit with its height and radius.
QString DescribeComparison(const MeasurementSeries &series);

// The comparison on the window, redrawn whenever the series changes.
class OrbitComparison : public QWidget {
    Q_OBJECT

public:
    explicit OrbitComparison(const MeasurementSeries *series, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {320, 320}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void SeriesChanged();
    const MeasurementSeries *Series;
};
