#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QWidget>

class MeasurementSeries;
class QPainter;

// The diagram of Kepler's third law: each row's period T against its orbit radius r, and the
// curve T = 2π √(r³ / GM) that they lie on. r is drawn in 1,000 km, T in hours.
class KeplerDiagramLayout {
public:
    KeplerDiagramLayout(const MeasurementSeries &series, const QRectF &area, double labelHeight);

    QRectF Plot;           // the axes' box, in pixels
    double MaxRadius = 0;  // 1,000 km at the right end of the r axis
    double MaxPeriod = 0;  // hours at the top of the T axis
    double RadiusStep = 0; // between the axes' ticks
    double PeriodStep = 0;

    QPointF At(double radiusKm, double periodSeconds) const;
    QList<QPointF> Points; // the rows', in their order
    QPolygonF Curve;       // from the Earth's surface to the r axis's end
};

void PaintKeplerDiagram(QPainter &painter, const MeasurementSeries &series, const QRectF &area, const QColor &ink,
                        const QColor &paper);

// The diagram in words, for a screen reader: the axes, the curve and every point.
QString DescribeKeplerDiagram(const MeasurementSeries &series);

// The diagram on the window, redrawn whenever the series changes.
class KeplerDiagram : public QWidget {
    Q_OBJECT

public:
    explicit KeplerDiagram(const MeasurementSeries *series, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {420, 320}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void SeriesChanged();
    const MeasurementSeries *Series;
};
