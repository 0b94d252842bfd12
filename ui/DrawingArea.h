#pragma once

#include "AreaScale.h"
#include "SatelliteMark.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <array>
#include <optional>

// The picture of the Earth with the start marker and the trace drawn into it. Marks are kept
// until RefreshArea, so any repaint the window system asks for shows them again. Controls
// shown above the area (the info box) are never drawn over: a mark that falls under one is
// dropped, so that it does not appear when the control is hidden.
class DrawingArea : public QWidget {
    Q_OBJECT

public:
    explicit DrawingArea(QWidget *parent = nullptr);

    void DrawStartMarker(double x, double y);
    // Returns whether the point asked for a repaint: the first on its pixel.
    bool PlotTracePoint(double x, double y);
    void RefreshArea();

    // The satellite where a flight has it now (metres, metres a second), drawn over the picture
    // until HideSatellite or RefreshArea and never into it; a repaint is asked for only where it
    // moved on the screen.
    void ShowSatellite(double x, double y, double velX, double velY);
    void HideSatellite();
    // Whether the satellite carries its arrows for velocity and pull.
    void SetArrowsShown(bool shown);
    bool ArrowsShown() const { return Arrows; }
    // The satellite as it is drawn now, if it is.
    const std::optional<SatelliteMark> &ShownSatellite() const { return Satellite; }
    // How often the satellite moved on the screen, each time asking for one repaint.
    int SatelliteMoveCount() const { return SatelliteMoves; }

    // What the area shows, at the screen's pixel ratio: the Earth with the marks drawn so far,
    // never a control that lies above it nor the satellite. The area keeps nothing of it.
    QImage Snapshot() const;

    // The marks alone, transparent where nothing is drawn.
    QImage Marks() const;

    // How often a canvas was built: for each pixel ratio the area is painted at and, where the
    // background is shown as stored, at the first mark after the marks were cleared.
    int CanvasBuilds() const { return Builds; }

    static constexpr int Side = AreaSide;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    enum MarkColour : uchar { NoMark, White, Yellow, Grey };
    // Returns whether the mark was drawn: marks outside the area or under a control above it are dropped.
    bool SetMark(qint64 column, qint64 row, MarkColour colour);
    void PaintMark(int column, int row, MarkColour colour);
    // Paints every mark into a picture of the area at the given pixel ratio.
    void PaintMarks(QImage &picture, qreal ratio) const;
    void PaintPicture(QPainter &painter, const QRect &device);
    void PlaceSatellite(const std::optional<SatelliteMark> &mark);
    void RenderSatellite();
    void PrepareCanvas();
    void BuildCanvas();
    void UpdateCovered();

    // Which mark each logical pixel carries (none before the first mark): the record the canvas
    // is rebuilt from when the screen's pixel ratio changes; and the rectangle that holds them
    // all, so that a rebuild visits no empty rows.
    QImage MarkLayer;
    QRect Marked;
    // The background at the screen's pixel ratio, kept only where it has to be scaled to it: at
    // the ratios the pictures were stored for, a repaint reads it from the program file.
    QImage Picture;
    // The background with the marks painted in, which a repaint then shows: made with the first
    // mark (from the start where the background is scaled, sharing its pixels until a mark is
    // painted) and, at the stored ratios, dropped when the marks are cleared.
    QImage Canvas;
    // The pixel ratio the canvas was built for; 0 before the first paint.
    qreal CanvasRatio = 0;
    int Builds = 0;
    // The part of the area under the controls shown above it, in the area's own pixels.
    QRegion Covered;
    // Where the flight has the satellite (position and velocity), and how it is drawn.
    std::optional<std::array<double, 4>> SatelliteState;
    std::optional<SatelliteMark> Satellite;
    bool Arrows = false;
    int SatelliteMoves = 0;
    // The satellite drawn once for each place it takes, transparent around it, at the pixel ratio
    // it was drawn for (0: not yet drawn), and the device pixels of the area it covers.
    QImage Sprite;
    qreal SpriteRatio = 0;
    QRect SpriteDevice;
};
