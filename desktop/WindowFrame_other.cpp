#include "WindowFrame.h"

#include <QWidget>

// Without X11 Qt reads the frame from the window system itself, and tells of a new one with a
// move or resize event.
QMargins WindowFrame(const QWidget &window)
{
    return FrameAsQtReports(window);
}

WindowFrameWatcher::WindowFrameWatcher(QWidget *window)
    : QObject(window)
    , Window(window)
{
}

bool WindowFrameWatcher::nativeEventFilter(const QByteArray &, void *, qintptr *)
{
    return false;
}
