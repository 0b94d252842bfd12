#pragma once

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QWidget>

// What a window has told a screen reader. Announce shows a notification widget among the window's
// own children, named by the text to say.

// What the window last told a screen reader to say, wherever the focus was: the notification shown now.
inline QStringList Announcements(const QWidget &window)
{
    QStringList said;
    for (QWidget *child : window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(child);
        if (accessible && accessible->role() == QAccessible::Notification && child->isVisible())
            said << accessible->text(QAccessible::Name);
    }
    return said;
}

// The name of each of the window's notifications as it appears, in order: what a screen reader
// takes as news and speaks. Qt sends a screen reader the news of a widget shown (ObjectShow) where
// it sends the widget its Show event; on the offscreen platform it sends a screen reader nothing
// at all, so the Show events are watched instead.
class AnnouncementWatch : public QObject {
public:
    explicit AnnouncementWatch(const QWidget *window)
        : Window(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    QStringList Names;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            QAccessibleInterface *accessible =
                widget->parentWidget() == Window ? QAccessible::queryAccessibleInterface(widget) : nullptr;
            if (accessible && accessible->role() == QAccessible::Notification)
                Names << accessible->text(QAccessible::Name);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QWidget *Window;
};
