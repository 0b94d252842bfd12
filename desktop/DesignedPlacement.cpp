#include "DesignedPlacement.h"

#include "WindowFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <algorithm>

QRect FitIntoArea(const QRect &bounds, const QRect &available)
{
    if (available.isEmpty())
        return bounds;
    const QSize size = bounds.size().boundedTo(available.size());
    const int left = std::clamp(bounds.left(), available.left(), available.left() + available.width() - size.width());
    const int top = std::clamp(bounds.top(), available.top(), available.top() + available.height() - size.height());
    return {QPoint(left, top), size};
}

DesignedPlacement::DesignedPlacement(QWidget *window, const QRect &bounds)
    : QObject(window)
    , Window(window)
    , Bounds(bounds)
    , FrameWatcher(new WindowFrameWatcher(window))
{
    // The generated code takes only the size from the layout; the place is ours to give, before
    // the window is shown, so that the window system restores it near there from the maximised
    // start. The inner geometry, not the frame's: so the window system takes the place as the
    // client area's, and nothing depends on a frame not yet known.
    window->setGeometry(bounds);
    connect(FrameWatcher, &WindowFrameWatcher::FrameChanged, this, [this] {
        if (AttemptsLeft > 0) {
            FrameAnnounced = true;
            Fit();
        }
    });
    window->installEventFilter(this);
}

bool DesignedPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::WindowStateChange:
        if (!RestoredOnce && (static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMaximized)
            && Window->windowState() == Qt::WindowNoState) {
            RestoredOnce = true;
            AttemptsLeft = 12;
            // The restore's own geometry may still be on its way: a window already in place now
            // (one that fills the screen as it did maximised) proves nothing yet.
            --AttemptsLeft;
            if (!Placed())
                Place();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        Fit();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QRect DesignedPlacement::Target() const
{
    // The window system restores the window to the inner geometry it had before it was maximised;
    // the designed bounds include the frame, which is known only once the window is framed in its
    // normal state.
    return FitIntoArea(Bounds, Window->screen()->availableGeometry()) - WindowFrame(*Window);
}

bool DesignedPlacement::Placeable()
{
    // A window system that places windows itself (Wayland) gets the size alone.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool DesignedPlacement::Placed() const
{
    const QRect target = Target();
    const QRect now = Window->geometry();
    return now.size() == target.size() && (!Placeable() || now.topLeft() == target.topLeft());
}

void DesignedPlacement::Place()
{
    if (Placeable())
        Window->setGeometry(Target());
    else
        Window->resize(Target().size());
}

void DesignedPlacement::Fit()
{
    if (AttemptsLeft == 0)
        return;
    --AttemptsLeft;
    if (!Placed())
        Place();
    else if (FrameAnnounced || !FrameWatcher->Watching())
        // Done; where frames are announced, only once the restored window's frame has been.
        AttemptsLeft = 0;
}
