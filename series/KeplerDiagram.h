#pragma once

#include "FlightRecord.h"
#include "KeplerLaw.h"

#include <QColor>
#include <QFontMetricsF>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

class MeasurementSeries;
class QPainter;

// Which powers of the period and of the radius the diagram of Kepler's third law plots: T, T² or
// T³ up, r, r² or r³ across. T over r shows the law's curve; T² over r³ a line through the origin.
struct KeplerAxes {
    int PeriodPower = 1; // 1 to 3
    int RadiusPower = 1; // 1 to 3

    bool ShowsLine() const { return PeriodPower == 2 && RadiusPower == 3; }
    bool ShowsCurve() const { return PeriodPower == 1 && RadiusPower == 1; }
    friend bool operator==(const KeplerAxes &, const KeplerAxes &) = default;
};

// The axes' titles with their units: "Umlaufdauer T (h)", "T² (h²)", "r³ ((1000 km)³)".
QString PeriodAxisTitle(int power);
QString RadiusAxisTitle(int power);

struct KeplerDiagramOptions {
    QColor Ink = Qt::black;
    QColor Paper = Qt::white;
    // Without them, an empty grid with the axes for pupils to plot their own rows on.
    bool ShowPoints = true;
    bool ShowLaw = true; // the curve for T over r, the fitted line and its slope for T² over r³
};

// Where everything goes: the axes run in h^PeriodPower and (1000 km)^RadiusPower from zero past
// the largest row (without rows, past the program's largest height). Without the law (law
// false), no curve, line or label, and no room kept for them.
class KeplerDiagramLayout {
public:
    KeplerDiagramLayout(const QList<FlightRecord> &rows, KeplerAxes axes, const QRectF &area,
                        const QFontMetricsF &metrics, bool law = true);

    KeplerAxes Axes;
    QRectF Plot;      // the axes' box, in pixels
    double MaxX = 0;  // at the right end of the horizontal axis, in its unit
    double MaxY = 0;  // at the top of the vertical axis
    double XStep = 0; // between the axes' ticks
    double YStep = 0;
    QList<QRectF> TickLabels; // both axes'
    QList<double> XTicks;
    QList<double> YTicks;
    QString PeriodTitle; // the vertical axis's: its long title where that fits up the area, else "T (h)"

    // A row's point from its radius in km and its period in s.
    QPointF At(double radiusKm, double periodSeconds) const;
    QList<QPointF> Points;          // the rows', in their order
    QPolygonF Curve;                // T over r: from the Earth's surface to the axis's end
    std::optional<KeplerLine> Line; // T² over r³, with rows: the fitted line through the origin
    QLineF LineDrawn;               // from the origin to the plot's edge
    QRectF LawLabel;                // the formula or the slope, above the axes' box
    QStringList LawText;            // its lines
};

// The diagram in area, for the window and the worksheet alike.
void PaintKeplerDiagram(QPainter &painter, const QRectF &area, const QList<FlightRecord> &rows, KeplerAxes axes,
                        const KeplerDiagramOptions &options = {});

// The slope's lines as the diagram writes them beside the line.
QStringList KeplerLineText(const KeplerLine &line);

// The diagram in words, for a screen reader: the axes, the curve or the line with its slope, and
// every point.
QString DescribeKeplerDiagram(const MeasurementSeries &series, KeplerAxes axes = {});
