/*
 * Turns the outer bounds given to SetBounds into an inner geometry and applies it again until the
 * window holds it. SetBounds refills the attempts and tries at once; the event filter and the
 * frame watcher then call Fit again. Each try spends one attempt, and the rest are dropped once
 * the shown window is in place.
 */
#include "FramedGeometry.h"

#include "WindowFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace {

bool Placeable()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

FramedGeometry::FramedGeometry(QWidget *window)
    : QObject(window)
    , Window(window)
    , FrameWatcher(new WindowFrameWatcher(window))
{
    connect(FrameWatcher, &WindowFrameWatcher::FrameChanged, this, [this] {
        FrameAnnounced = true;
        Fit();
    });
    window->installEventFilter(this);
}

void FramedGeometry::SetBounds(const QRect &bounds)
{
    Target = bounds;
    AttemptsLeft = 12;
    FrameAnnounced = false;
    Fit();
}

bool FramedGeometry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Window
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        Fit();
    return QObject::eventFilter(watched, event);
}

bool FramedGeometry::Placed() const
{
    const QRect inner = Target - WindowFrame(*Window);
    const QRect now = Window->geometry();
    return now.size() == inner.size() && (!Placeable() || now.topLeft() == inner.topLeft());
}

void FramedGeometry::Fit()
{
    if (AttemptsLeft == 0 || Target.isNull())
        return;
    // Spent before the geometry is set: setting it can send move and resize events at once, which
    // enter Fit again through the event filter.
    --AttemptsLeft;
    if (Placed()) {
        // Done once the window is shown in place: where frames are announced, once its own frame
        // has been. A move or resize after that is the user's.
        if (Window->isVisible() && (FrameAnnounced || !FrameWatcher->Watching()))
            AttemptsLeft = 0;
        return;
    }
    // A target 800 wide with a frame of 4 on the left and right leaves 792 inside.
    const QRect inner = Target - WindowFrame(*Window);
    if (Placeable())
        Window->setGeometry(inner);
    else
        Window->resize(inner.size());
}
