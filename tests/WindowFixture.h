#pragma once

#include "DesktopSetUp.h"
#include "OrbitModel.h"
#include "OrbitRun.h"
#include "Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Fails the running test at once, naming the box's text, when an error box opens that no
// ErrorBoxWatcher waits for, and closes that box: a fault then never blocks a test in the
// modal box until Qt Test's watchdog ends the whole program.
class UnexpectedBoxGuard : public QObject {
public:
    static void Install()
    {
        static const auto *guard = new UnexpectedBoxGuard(QCoreApplication::instance());
        Q_UNUSED(guard);
    }

    // How many ErrorBoxWatchers are waiting for boxes.
    static inline int Watchers = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && Watchers == 0) {
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                QTest::qFail(qPrintable("an unexpected error box: " + box->text()), __FILE__, __LINE__);
                QTimer::singleShot(0, box, &QDialog::reject);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit UnexpectedBoxGuard(QObject *application)
        : QObject(application)
    {
        application->installEventFilter(this);
    }
};

// A fresh main window on a fresh orbit state, shown and exposed, as at program start. Its runs fly
// as fast as the machine allows: a test that looks at the pace sets one itself.
inline std::unique_ptr<TForm1> OpenWindow()
{
    UnexpectedBoxGuard::Install();
    SetRunPace(0);
    static const bool desktopSetUp = (SetUpDesktop(*qApp), true);
    Q_UNUSED(desktopSetUp);
    Orbit = OrbitState{};
    auto window = std::make_unique<TForm1>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("the main window was never exposed");
    return window;
}

// Records each error box that opens and closes it with its OK button, as a user would. Where
// given, it waits with each box until ready(box) holds and shows it to seen(box) before closing it.
class ErrorBoxWatcher : public QObject {
public:
    explicit ErrorBoxWatcher(std::function<bool(QMessageBox *)> ready = {},
                             std::function<void(QMessageBox *)> seen = {})
    {
        ++UnexpectedBoxGuard::Watchers;
        connect(&Poll, &QTimer::timeout, this, [this, ready, seen] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || (ready && !ready(box)))
                return;
            if (seen)
                seen(box);
            // As read: without the invisible marks where a long file name may wrap.
            Texts << QString(box->text()).remove(QChar(0x200B));
            Captions << box->windowTitle();
            Critical = Critical && box->icon() == QMessageBox::Critical;
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        Poll.start(5);
    }
    ~ErrorBoxWatcher() override { --UnexpectedBoxGuard::Watchers; }

    QStringList Texts;
    QStringList Captions;
    bool Critical = true;

private:
    QTimer Poll;
};

// A real click that waits in the queue, so that the next dispatch (of a run, say) handles it.
inline void PostClick(QWidget *widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

// A key press as X11 delivers it, with its text, waiting in the queue.
inline void PostKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString &text = {})
{
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

// Pastes over the whole field as a user does: select it with the keyboard, then Shift+Insert.
inline void PasteInto(QLineEdit *edit, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
}

// Drags text onto a widget and drops it there, as the window system delivers a drag: to the
// window, which hands it to the widget under the pointer if that widget takes drops.
inline void DropText(QWidget *target, const QString &text)
{
    QMimeData data;
    data.setText(text);
    QWindow *window = target->window()->windowHandle();
    const QPoint at = target->mapTo(target->window(), target->rect().center());
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
}
