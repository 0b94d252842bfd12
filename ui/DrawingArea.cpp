#include "DrawingArea.h"

#include "ReadoutTexts.h"

#include <QIcon>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr long double PixelsPerMetre = 8e-6L;
constexpr qint64 OriginX = 400;
constexpr qint64 OriginY = 399;

// Rounds a scaled coordinate; anything beyond the reach of a pixel (or not a number) lands far outside.
qint64 ScaledToPixels(double metres)
{
    const long double pixels = metres * PixelsPerMetre;
    constexpr long double farOutside = 1e15L;
    if (std::abs(pixels) < farOutside)
        return RoundHalfEven(pixels);
    return qint64(pixels < 0 ? -farOutside : farOutside);
}

} // namespace

qint64 MetresToPixelX(double x)
{
    return ScaledToPixels(x) + OriginX;
}

qint64 MetresToPixelY(double y)
{
    return OriginY - ScaledToPixels(y);
}

DrawingArea::DrawingArea(QWidget *parent)
    : QWidget(parent)
    , MarkLayer(Side, Side, QImage::Format_Indexed8)
{
    MarkLayer.setColorTable({qRgba(0, 0, 0, 0), qRgb(255, 255, 255), qRgb(255, 255, 0), qRgb(96, 96, 96)});
    MarkLayer.fill(NoMark);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The controls that come to lie above the area are its later siblings: watch them appear.
    if (parent)
        parent->installEventFilter(this);
}

bool DrawingArea::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == parent()) {
            if (QObject *sibling = static_cast<QChildEvent *>(event)->child(); sibling->isWidgetType())
                sibling->installEventFilter(this);
        }
        break;
    case QEvent::ChildRemoved:
        if (watched == parent())
            UpdateCovered();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ZOrderChange:
        if (watched != parent())
            UpdateCovered();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void DrawingArea::UpdateCovered()
{
    Covered = QRegion();
    const QObjectList &siblings = parent()->children();
    // Siblings stack in the order of the list: those after the area lie above it.
    for (auto it = std::find(siblings.cbegin(), siblings.cend(), this); it != siblings.cend(); ++it) {
        auto *sibling = qobject_cast<QWidget *>(*it);
        if (sibling && sibling != this && !sibling->isHidden())
            Covered += sibling->geometry().translated(-pos()) & rect();
    }
}

void DrawingArea::PrepareCanvas()
{
    const qreal ratio = devicePixelRatioF();
    if (!Picture.isNull() && Picture.devicePixelRatio() == ratio)
        return;
    // The icon picks earth@2x.png by itself where the screen has twice the pixels.
    Picture = QIcon(QStringLiteral(":/earth.png")).pixmap(QSize(Side, Side), ratio).toImage();
    Picture = Picture.convertToFormat(QImage::Format_RGB32);
    // A canvas of its own from the start, so that no run ever allocates one.
    Canvas = Picture.copy();
    for (int row = 0; row < Side; ++row)
        for (int column = 0; column < Side; ++column)
            if (const auto colour = MarkColour(MarkLayer.pixelIndex(column, row)); colour != NoMark)
                PaintMark(column, row, colour);
}

void DrawingArea::PaintMark(int column, int row, MarkColour colour)
{
    // One logical pixel covers ratio × ratio pixels of the canvas.
    const qreal ratio = Canvas.devicePixelRatio();
    const QRect covered = QRectF(column * ratio, row * ratio, ratio, ratio).toAlignedRect() & Canvas.rect();
    const QRgb rgb = MarkLayer.color(colour);
    for (int y = covered.top(); y <= covered.bottom(); ++y)
        for (int x = covered.left(); x <= covered.right(); ++x)
            Canvas.setPixel(x, y, rgb);
}

bool DrawingArea::SetMark(qint64 column, qint64 row, MarkColour colour)
{
    const bool drawn = column >= 0 && column < Side && row >= 0 && row < Side &&
                       !Covered.contains(QPoint(int(column), int(row)));
    if (drawn) {
        MarkLayer.setPixel(int(column), int(row), colour);
        if (!Canvas.isNull())
            PaintMark(int(column), int(row), colour);
    }
    return drawn;
}

void DrawingArea::DrawStartMarker(double x, double y)
{
    // A set-up before the window is shown draws on nothing: that marker never appears.
    if (!isVisible())
        return;
    const qint64 cx = MetresToPixelX(x);
    const qint64 cy = MetresToPixelY(y);
    // A ring four pixels across, its corners left out, filled with the window's grey.
    static constexpr char shape[4][5] = {".##.", "#  #", "#  #", ".##."};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const char c = shape[row][column];
            if (c != '.')
                SetMark(cx - 2 + column, cy - 2 + row, c == '#' ? White : Grey);
        }
    }
    // Clamped first: a far-off marker's corner would not fit an int.
    update(int(std::clamp<qint64>(cx - 2, -4, Side)), int(std::clamp<qint64>(cy - 2, -4, Side)), 4, 4);
}

void DrawingArea::PlotTracePoint(double x, double y)
{
    if (!isVisible())
        return;
    const qint64 column = MetresToPixelX(x);
    const qint64 row = MetresToPixelY(y);
    if (SetMark(column, row, Yellow))
        update(int(column), int(row), 1, 1);
}

void DrawingArea::RefreshArea()
{
    MarkLayer.fill(NoMark);
    if (!Canvas.isNull())
        std::copy_n(Picture.constBits(), Picture.sizeInBytes(), Canvas.bits());
    repaint();
}

QImage DrawingArea::Marks() const
{
    return MarkLayer.convertToFormat(QImage::Format_ARGB32);
}

void DrawingArea::paintEvent(QPaintEvent *event)
{
    PrepareCanvas();
    QPainter painter(this);
    const QRect dirty = event->rect() & rect();
    const qreal ratio = Canvas.devicePixelRatio();
    painter.drawImage(dirty, Canvas, QRectF(dirty.topLeft() * ratio, dirty.size() * ratio));
}
