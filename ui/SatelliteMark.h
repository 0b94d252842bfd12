#pragma once

#include <QPoint>
#include <QRect>

class QPainter;

// The satellite as a flight shows it: a white disc with a dark rim over the pixel the satellite
// stands on and, on request, an arrow along its velocity ("v") and one towards the Earth's centre
// ("F"). Drawn over the area's picture, never into it, so it is never part of the trace.
class SatelliteMark {
public:
    static constexpr int DiscDiameter = 9;
    static constexpr int ArrowLength = 44;

    // x and y in metres; the velocity in metres a second. The pull points from the satellite to
    // the Earth's centre, where the acceleration of its next step points.
    SatelliteMark(double x, double y, double velX, double velY, bool arrows);

    // The pixel the disc stands on.
    QPoint Pixel() const { return Centre; }
    // Everything the mark paints, in the area's logical pixels.
    QRect Bounds() const;
    // The tips of the arrows, in logical pixels, relative to the disc's pixel; none without arrows.
    QPoint VelocityTip() const { return Velocity; }
    QPoint PullTip() const { return Pull; }
    bool HasArrows() const { return Arrows; }

    void Paint(QPainter &painter) const;

    bool operator==(const SatelliteMark &other) const = default;

private:
    QPoint Centre;
    QPoint Velocity;
    QPoint Pull;
    bool Arrows = false;
};
