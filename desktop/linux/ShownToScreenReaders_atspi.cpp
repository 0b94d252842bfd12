#include "ShownToScreenReaders.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEvent>
#include <QWidget>

namespace {

// An object on the accessibility bus as AT-SPI names it: the connection that serves it and its path.
struct ObjectReference {
    QString Service;
    QDBusObjectPath Path;
};

QDBusArgument &operator<<(QDBusArgument &argument, const ObjectReference &reference)
{
    argument.beginStructure();
    argument << reference.Service << reference.Path;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ObjectReference &reference)
{
    argument.beginStructure();
    argument >> reference.Service >> reference.Path;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(ObjectReference)

namespace {

// Where Qt's bridge puts its objects on the bus, and the name of its connection to the bus.
const QString ObjectPathPrefix = QStringLiteral("/org/a11y/atspi/accessible/");
const QString BridgeConnection = QStringLiteral("a11y");

// Sends the change of the "visible" state as Qt's bridge sends the states it does report, from
// the bridge's own connection, so that a screen reader takes it as the object's.
void SendVisible(QDBusConnection &bus, QWidget *widget, bool visible)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible)
        return;
    const QString path = ObjectPathPrefix + QString::number(QAccessible::uniqueId(accessible));
    const ObjectReference source{bus.baseService(), QDBusObjectPath(path)};
    const ObjectReference application{bus.baseService(), QDBusObjectPath(ObjectPathPrefix + QStringLiteral("root"))};
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    signal << QStringLiteral("visible") << int(visible) << 0
           << QVariant::fromValue(QDBusVariant(QVariant::fromValue(source))) << QVariant::fromValue(application);
    bus.send(signal);
}

class ShownStateReporter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Shown or hidden by the program: the window minimised and restored changes nothing here.
        const bool shown = event->type() == QEvent::Show;
        if ((!shown && event->type() != QEvent::Hide) || event->spontaneous())
            return QObject::eventFilter(watched, event);
        // Connected only while a screen reader listens.
        QDBusConnection bus(BridgeConnection);
        if (bus.isConnected() && QAccessible::isActive()) {
            auto *widget = static_cast<QWidget *>(watched);
            SendVisible(bus, widget, shown);
            for (QWidget *inside : widget->findChildren<QWidget *>()) {
                if (!inside->isHidden())
                    SendVisible(bus, inside, shown);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void ReportShownAndHidden(QWidget *widget)
{
    static const bool registered = (qDBusRegisterMetaType<ObjectReference>(), true);
    Q_UNUSED(registered);
    widget->installEventFilter(new ShownStateReporter(widget));
}
