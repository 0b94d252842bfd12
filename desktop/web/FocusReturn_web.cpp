#include "FocusReturn.h"

#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace {

// The windows that had the focus, the latest last; each at most once.
QList<QPointer<QWindow>> &FocusHistory()
{
    static QList<QPointer<QWindow>> history;
    return history;
}

void Remember(QWindow *window)
{
    auto &history = FocusHistory();
    history.removeIf([window](const QPointer<QWindow> &had) { return had.isNull() || had == window; });
    history.append(window);
}

// Qt for the browser activates another window only when a closed window is destroyed, and then
// the top one even if it is hidden; a box closed or the Messreihe hidden leaves the focus nowhere,
// so that Tab reaches nothing until a click. The window that had the focus before gets it back,
// and with it, as on a desktop, the control that had it there.
void ReturnFocus()
{
    const QWindow *focused = QGuiApplication::focusWindow();
    if (focused && focused->isVisible())
        return;
    // A box shown meanwhile keeps the focus it takes: activating a window behind it would leave
    // the box without the keys that answer it.
    if (QGuiApplication::modalWindow())
        return;
    const auto &history = FocusHistory();
    for (auto had = history.crbegin(); had != history.crend(); ++had) {
        if (!had->isNull() && (*had)->isVisible() && *had != focused) {
            (*had)->requestActivate();
            return;
        }
    }
}

// A window hidden (closed, or a box answered) may have taken the focus with it.
class HiddenWindowWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched->isWindowType())
            // After the close has run its course: Qt's own choice, where it makes one, comes first.
            QTimer::singleShot(0, this, [] { ReturnFocus(); });
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void PrepareFocusReturn(QGuiApplication &application)
{
    QObject::connect(&application, &QGuiApplication::focusWindowChanged, &application, [](QWindow *window) {
        if (window)
            Remember(window);
    });
    application.installEventFilter(new HiddenWindowWatch(&application));
}
