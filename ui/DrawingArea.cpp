#include "DrawingArea.h"

#include "StoredPicture.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The device pixel at which a logical edge of the area lies, as Qt places a widget's repaints:
// logical pixel c covers the device columns from DeviceEdge(c) up to DeviceEdge(c + 1). At a
// fractional ratio some pixels thus cover one device pixel and some two, each a whole one.
int DeviceEdge(int logical, qreal ratio)
{
    return qRound(logical * ratio);
}

QRect DeviceRect(const QRect &logical, qreal ratio)
{
    return QRect(QPoint(DeviceEdge(logical.left(), ratio), DeviceEdge(logical.top(), ratio)),
                 QPoint(DeviceEdge(logical.right() + 1, ratio) - 1, DeviceEdge(logical.bottom() + 1, ratio) - 1));
}

// The stored picture a pixel ratio shows: the sharp one wherever the screen has more pixels than
// the area. Where its side is the area's side in device pixels, it is shown as it is stored.
struct Background {
    QString path;
    int side;
};

Background BackgroundAt(qreal ratio)
{
    constexpr int side = DrawingArea::Side;
    if (ratio > 1)
        return {QStringLiteral(":/earth@2x.rgb32.zst"), 2 * side};
    return {QStringLiteral(":/earth.rgb32.zst"), side};
}

bool ShownAsStored(qreal ratio)
{
    return BackgroundAt(ratio).side == DeviceEdge(DrawingArea::Side, ratio);
}

// The background at a device pixel ratio, whole: scaled smoothly where the device size is not
// exactly a stored picture's own.
QImage PictureAt(qreal ratio)
{
    const auto [path, side] = BackgroundAt(ratio);
    QImage picture = StoredPicture(path, side);
    const int deviceSide = DeviceEdge(DrawingArea::Side, ratio);
    if (side != deviceSide)
        picture = picture.scaled(deviceSide, deviceSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

// Whole pixels of an image onto the device pixels they were painted for: no resampling.
void DrawDevicePixels(QPainter &painter, const QRect &device, const QImage &image, const QRect &source, qreal ratio)
{
    painter.drawImage(QRectF(QPointF(device.topLeft()) / ratio, QSizeF(device.size()) / ratio), image, source);
}

// Fills the device pixels that a logical pixel covers in a picture at the given ratio.
void FillDevicePixels(QImage &picture, int column, int row, QRgb rgb, qreal ratio)
{
    const QRect covered = DeviceRect(QRect(column, row, 1, 1), ratio);
    for (int y = covered.top(); y <= covered.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        std::fill(line + covered.left(), line + covered.right() + 1, rgb);
    }
}

// Rows of the stored background unpacked at a time: 100 KB at 100 %, 200 KB at 200 %.
constexpr int BandRows = 32;

} // namespace

DrawingArea::DrawingArea(QWidget *parent)
    : QWidget(parent)
{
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
    if (ratio == CanvasRatio)
        return;
    CanvasRatio = ratio;
    Picture = ShownAsStored(ratio) ? QImage() : PictureAt(ratio);
    Canvas = QImage();
    if (!Picture.isNull() || !Marked.isEmpty())
        BuildCanvas();
}

void DrawingArea::BuildCanvas()
{
    ++Builds;
    Canvas = Picture.isNull() ? PictureAt(CanvasRatio) : Picture;
    PaintMarks(Canvas, CanvasRatio);
}

void DrawingArea::PaintMarks(QImage &picture, qreal ratio) const
{
    for (int row = Marked.top(); row <= Marked.bottom(); ++row) {
        const uchar *marks = MarkLayer.constScanLine(row);
        for (int column = Marked.left(); column <= Marked.right(); ++column)
            if (const auto colour = MarkColour(marks[column]); colour != NoMark)
                FillDevicePixels(picture, column, row, MarkLayer.color(colour), ratio);
    }
}

void DrawingArea::PaintMark(int column, int row, MarkColour colour)
{
    FillDevicePixels(Canvas, column, row, MarkLayer.color(colour), CanvasRatio);
}

bool DrawingArea::SetMark(qint64 column, qint64 row, MarkColour colour)
{
    if (column < 0 || column >= Side || row < 0 || row >= Side || Covered.contains(QPoint(int(column), int(row))))
        return false;
    const QPoint pixel{int(column), int(row)};
    // Made with the first mark: until then nothing needs it.
    if (MarkLayer.isNull()) {
        MarkLayer = QImage(Side, Side, QImage::Format_Indexed8);
        MarkLayer.setColorTable({qRgba(0, 0, 0, 0), qRgb(255, 255, 255), qRgb(255, 255, 0), qRgb(96, 96, 96)});
        MarkLayer.fill(NoMark);
    }
    if (MarkLayer.pixelIndex(pixel) == colour)
        return false;
    MarkLayer.setPixel(pixel, colour);
    Marked |= QRect(pixel, QSize(1, 1));
    if (CanvasRatio != 0) {
        if (Canvas.isNull())
            BuildCanvas();
        else
            PaintMark(pixel.x(), pixel.y(), colour);
    }
    return true;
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

bool DrawingArea::PlotTracePoint(double x, double y)
{
    if (!isVisible())
        return false;
    const qint64 column = MetresToPixelX(x);
    const qint64 row = MetresToPixelY(y);
    // Most steps land on a pixel that is yellow already: those ask for no repaint, which would
    // cost the window system a round trip for a picture that has not changed.
    if (!SetMark(column, row, Yellow))
        return false;
    update(int(column), int(row), 1, 1);
    return true;
}

void DrawingArea::RefreshArea()
{
    if (!Marked.isEmpty()) {
        MarkLayer.fill(NoMark);
        // Without marks the stored background shows as it is; a scaled one is mended where marks
        // were: only those rows differ from it, and only once the canvas has pixels of its own.
        if (Picture.isNull()) {
            Canvas = QImage();
        } else if (Canvas.constBits() != Picture.constBits()) {
            const QRect rows = DeviceRect(Marked, CanvasRatio);
            const qsizetype rowBytes = Canvas.bytesPerLine();
            std::copy_n(Picture.constScanLine(rows.top()), rows.height() * rowBytes, Canvas.scanLine(rows.top()));
        }
    }
    Marked = QRect();
    // The satellite goes with the trace; a flight that goes on shows it again at its next frame.
    Satellite.reset();
    SatelliteState.reset();
    repaint();
}

void DrawingArea::ShowSatellite(double x, double y, double velX, double velY)
{
    SatelliteState = {x, y, velX, velY};
    PlaceSatellite(SatelliteMark(x, y, velX, velY, Arrows));
}

void DrawingArea::HideSatellite()
{
    SatelliteState.reset();
    PlaceSatellite(std::nullopt);
}

void DrawingArea::SetArrowsShown(bool shown)
{
    Arrows = shown;
    if (SatelliteState) {
        const auto [x, y, velX, velY] = *SatelliteState;
        PlaceSatellite(SatelliteMark(x, y, velX, velY, Arrows));
    }
}

void DrawingArea::PlaceSatellite(const std::optional<SatelliteMark> &mark)
{
    // Most frames find the satellite on the pixel it stood on: nothing to repaint.
    if (mark == Satellite)
        return;
    if (Satellite)
        update(Satellite->Bounds());
    Satellite = mark;
    // Drawn at the next repaint, at the pixel ratio of the screen it is painted for.
    SpriteRatio = 0;
    if (Satellite)
        update(Satellite->Bounds());
    ++SatelliteMoves;
}

QImage DrawingArea::Snapshot() const
{
    const qreal ratio = devicePixelRatioF();
    // Shared with the canvas, not copied: the next mark gives the canvas pixels of its own.
    if (ratio == CanvasRatio && !Canvas.isNull())
        return Canvas;
    // Before the first mark, at the stored ratios, the area holds no whole picture: this one is
    // made for the caller alone and goes with it.
    QImage picture = ratio == CanvasRatio && !Picture.isNull() ? Picture : PictureAt(ratio);
    PaintMarks(picture, ratio);
    return picture;
}

QImage DrawingArea::Marks() const
{
    if (!MarkLayer.isNull())
        return MarkLayer.convertToFormat(QImage::Format_ARGB32);
    QImage none(Side, Side, QImage::Format_ARGB32);
    none.fill(Qt::transparent);
    return none;
}

void DrawingArea::paintEvent(QPaintEvent *event)
{
    PrepareCanvas();
    const QRect device = DeviceRect(event->rect() & rect(), CanvasRatio);
    if (device.isEmpty())
        return;
    QPainter painter(this);
    PaintPicture(painter, device);
    if (!Satellite)
        return;
    // Every trace point lands under the satellite: its repaint copies the few pixels of the
    // satellite's picture there instead of drawing the satellite afresh.
    if (SpriteRatio != CanvasRatio)
        RenderSatellite();
    const QRect part = device & SpriteDevice;
    if (part.isEmpty())
        return;
    // Hidden under the controls above the area, like any mark.
    painter.setClipRegion(QRegion(rect()) - Covered);
    DrawDevicePixels(painter, part, Sprite, part.translated(-SpriteDevice.topLeft()), CanvasRatio);
}

void DrawingArea::RenderSatellite()
{
    SpriteRatio = CanvasRatio;
    SpriteDevice = DeviceRect(Satellite->Bounds(), CanvasRatio);
    Sprite = QImage(SpriteDevice.size(), QImage::Format_ARGB32_Premultiplied);
    Sprite.fill(Qt::transparent);
    QPainter painter(&Sprite);
    painter.translate(-SpriteDevice.topLeft());
    painter.scale(CanvasRatio, CanvasRatio);
    Satellite->Paint(painter);
}

void DrawingArea::PaintPicture(QPainter &painter, const QRect &device)
{
    if (!Canvas.isNull()) {
        DrawDevicePixels(painter, device, Canvas, device, CanvasRatio);
        return;
    }
    // No marks: the background comes from the program file a band of rows at a time, so that
    // no whole copy of it is ever held.
    const auto [path, side] = BackgroundAt(CanvasRatio);
    StoredPictureRows rows(StoredBytes(path), side);
    rows.Skip(device.top());
    QImage band(side, std::min(BandRows, device.height()), QImage::Format_RGB32);
    for (int top = device.top(); top <= device.bottom(); top += band.height()) {
        const int count = std::min(band.height(), device.bottom() + 1 - top);
        rows.Read(band, count);
        DrawDevicePixels(painter, QRect(device.left(), top, device.width(), count), band,
                         QRect(device.left(), 0, device.width(), count), CanvasRatio);
    }
}
