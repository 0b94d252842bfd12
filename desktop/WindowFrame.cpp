/*
 * Works out the frame's margins from the widget's outer and inner rectangles, and unhooks a
 * watcher from the native events when it is destroyed.
 */
#include "WindowFrame.h"

#include <QCoreApplication>
#include <QWidget>

QMargins FrameAsQtReports(const QWidget &window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

WindowFrameWatcher::~WindowFrameWatcher()
{
    // The application object may be gone before the watcher.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}
