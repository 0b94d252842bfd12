#pragma once

#include "OrbitModel.h"
#include "Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <memory>

// A fresh main window on a fresh orbit state, shown and exposed, as at program start.
inline std::unique_ptr<TForm1> OpenWindow()
{
    Orbit = OrbitState{};
    auto window = std::make_unique<TForm1>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("the main window was never exposed");
    return window;
}

// Records each error box that opens and closes it with its OK button, as a user would.
class ErrorBoxWatcher : public QObject {
public:
    ErrorBoxWatcher()
    {
        connect(&Poll, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            Texts << box->text();
            Captions << box->windowTitle();
            Critical = Critical && box->icon() == QMessageBox::Critical;
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        Poll.start(5);
    }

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
