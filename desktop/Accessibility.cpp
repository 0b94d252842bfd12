#include "Accessibility.h"

#include "AccessibleLineEdit.h"
#include "PageAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QWidget>

namespace {

// Qt 6.4 workaround: Qt 6.4 has no announcement event yet. Removable from Qt 6.8 on, whose
// QAccessibleAnnouncementEvent Announce can send instead. What Orca does speak, wherever the focus
// is, is a notification that appears: this empty one-pixel widget is one, named by the text to
// say. Once the user acts (a key, a click) or the window moves, the news is old: the board is then
// hidden and unnamed, so that nothing of it is left for exploring the screen to meet.
class AnnouncementBoard : public QWidget {
    Q_OBJECT

public:
    explicit AnnouncementBoard(QWidget *window)
        : QWidget(window)
    {
        // Shown only to announce, never along with the window.
        hide();
        window->installEventFilter(this);
    }

    void Say(const QString &text)
    {
        StandOffScreen();
        // Appearing is what Orca speaks: hide the last announcement first.
        hide();
        setAccessibleName(text);
        show();
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            if (watched == parentWidget()) {
                StandOffScreen();
                Clear();
            }
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            Clear();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // Not empty, since Qt reports no widget of zero size as shown; just off the screen's top-left
    // corner wherever the window stands, so that it shows nothing and flat review, which reads what
    // is on screen, skips it.
    void StandOffScreen() { setGeometry(QRect(parentWidget()->mapFromGlobal(QPoint(-1, -1)), QSize(1, 1))); }

    void Clear()
    {
        QCoreApplication::instance()->removeEventFilter(this);
        if (isVisible())
            hide();
        if (!accessibleName().isEmpty())
            setAccessibleName(QString());
    }
};

QAccessibleInterface *AccessibleFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String("QLineEdit"))
        return new AccessibleLineEdit(static_cast<QLineEdit *>(widget));
    // A panel of controls is a group inside the window. Qt 6.4 workaround: Qt 6.4 gives a plain
    // QFrame the role of a window's frame ("Rahmen"), and Orca's flat review then stops at the panel
    // with the focus. Removable with the first Qt that reports a plain QFrame as a group: none up
    // to Qt 6.4.2.
    if (className == QLatin1String("QFrame"))
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    if (className == QLatin1String("AnnouncementBoard"))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    return nullptr;
}

// Tab into a line edit selects its text while Qt delivers the focus, before it reports the focus
// to a screen reader, which then hears the selection first, as news of its own ("800
// ausgewählt"), and the whole field again after it. Selecting right after the focus is reported
// lets Orca read the field once, selection included. It looks the same: the line edit shows or
// hides its cursor on every change of the selection.
class FocusBeforeSelection : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (!edit || event->type() != QEvent::FocusIn)
            return QObject::eventFilter(watched, event);
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason)
            return QObject::eventFilter(watched, event);
        QFocusEvent withoutSelecting(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(edit, &withoutSelecting);
        QMetaObject::invokeMethod(
            edit,
            [edit] {
                if (edit->hasFocus() && !edit->hasSelectedText())
                    edit->selectAll();
            },
            Qt::QueuedConnection);
        return true;
    }
};

} // namespace

void InstallAccessibleInterfaces()
{
    // Qt asks the factory installed last first.
    static const bool installed = [] {
        QAccessible::installFactory(AccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void SetUpAccessibility(QWidget *window)
{
    auto *focusBeforeSelection = new FocusBeforeSelection(window);
    for (QLineEdit *edit : window->findChildren<QLineEdit *>())
        edit->installEventFilter(focusBeforeSelection);
}

void Announce(QWidget *window, const QString &text)
{
    auto *board = window->findChild<AnnouncementBoard *>(QString(), Qt::FindDirectChildrenOnly);
    if (!board) {
        board = new AnnouncementBoard(window);
        // Qt may already have made an interface inside QWidget's constructor, where the factory
        // could not yet tell a board from any other widget: forget it, so that the next one is
        // made by the factory.
        if (QAccessibleInterface *early = QAccessible::queryAccessibleInterface(board))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(early));
    }
    board->Say(text);
    AnnounceInPage(text);
}

#include "Accessibility.moc"
