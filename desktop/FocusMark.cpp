#include "FocusMark.h"

#include <QApplication>
#include <QFocusFrame>

void MarkFocus(QWidget *window)
{
    // One frame that follows the focus; it hides while the focus is elsewhere (an error box).
    auto *frame = new QFocusFrame(window);
    QObject::connect(qApp, &QApplication::focusChanged, frame, [window, frame](QWidget *, QWidget *now) {
        frame->setWidget(now && window->isAncestorOf(now) ? now : nullptr);
    });
}
