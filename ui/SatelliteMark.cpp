#include "SatelliteMark.h"

#include "AreaScale.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Room beside an arrow's tip for its letter.
constexpr int LabelRoom = 16;

// A screen direction (y down) of the model vector (x, y) (y up), ArrowLength long.
QPoint ArrowTip(double x, double y)
{
    const double length = std::hypot(x, y);
    if (!(length > 0) || !std::isfinite(length))
        return {};
    return QPoint(qRound(x / length * SatelliteMark::ArrowLength), qRound(-y / length * SatelliteMark::ArrowLength));
}

void PaintArrow(QPainter &painter, QPointF from, QPoint tip, const QColor &colour, const QString &label)
{
    const QPointF to = from + QPointF(tip);
    const QPointF along = QPointF(tip) / SatelliteMark::ArrowLength;
    const QPointF across(-along.y(), along.x());
    constexpr double head = 9;
    // A dark edge under each arrow keeps it visible on the yellow trace and the bright Earth.
    for (const auto &[pen, width] : {std::pair{QColor(0, 0, 0), 4.5}, std::pair{colour, 2.5}}) {
        painter.setPen(QPen(pen, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(from + along * (SatelliteMark::DiscDiameter / 2.0), to - along * (head / 2));
        QPainterPath arrowHead;
        arrowHead.moveTo(to);
        arrowHead.lineTo(to - along * head + across * (head / 2));
        arrowHead.lineTo(to - along * head - across * (head / 2));
        arrowHead.closeSubpath();
        painter.setBrush(colour);
        painter.drawPath(arrowHead);
    }
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(14);
    painter.setFont(font);
    const QPointF labelCentre = to + along * (LabelRoom / 2.0);
    const QRectF box(labelCentre - QPointF(LabelRoom / 2.0, LabelRoom / 2.0), QSizeF(LabelRoom, LabelRoom));
    // Edged in black like the arrows, so that the letter reads on the Earth too.
    painter.setPen(Qt::black);
    for (const QPointF offset : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
        painter.drawText(box.translated(offset), Qt::AlignCenter, label);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, label);
}

} // namespace

SatelliteMark::SatelliteMark(double x, double y, double velX, double velY, bool arrows)
    : Centre(int(std::clamp<qint64>(MetresToPixelX(x), -AreaSide, 2 * AreaSide)),
             int(std::clamp<qint64>(MetresToPixelY(y), -AreaSide, 2 * AreaSide)))
    , Arrows(arrows)
{
    if (arrows) {
        Velocity = ArrowTip(velX, velY);
        Pull = ArrowTip(-x, -y);
    }
}

QRect SatelliteMark::Bounds() const
{
    // One pixel more on each side for the antialiased rim.
    const int reach = Arrows ? ArrowLength + LabelRoom + 2 : DiscDiameter / 2 + 2;
    return QRect(Centre - QPoint(reach, reach), Centre + QPoint(reach, reach));
}

void SatelliteMark::Paint(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred on the middle of the satellite's pixel, where the trace's yellow point lies.
    const QPointF centre = QPointF(Centre) + QPointF(0.5, 0.5);
    if (Arrows) {
        PaintArrow(painter, centre, Velocity, QColor(64, 224, 255), QStringLiteral("v"));
        PaintArrow(painter, centre, Pull, QColor(255, 96, 96), QStringLiteral("F"));
    }
    painter.setPen(QPen(QColor(32, 32, 32), 1.5));
    painter.setBrush(Qt::white);
    const double radius = DiscDiameter / 2.0;
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}
