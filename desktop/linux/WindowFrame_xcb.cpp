#include "WindowFrame.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

constexpr char FrameProperty[] = "_NET_FRAME_EXTENTS";

template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

// The X connection, where the program runs on X11.
xcb_connection_t *X11Connection()
{
    // Only the xcb platform talks to a window manager; others may offer the same interface without a connection.
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11)
        return nullptr;
    return x11->connection();
}

xcb_atom_t FrameAtomOf(xcb_connection_t *connection)
{
    const XcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, true, sizeof FrameProperty - 1, FrameProperty),
                              nullptr),
        &std::free);
    return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window manager's frame extents of an X11 window (left, right, top, bottom), if it announces any.
std::optional<QMargins> AnnouncedFrame(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_atom_t atom = FrameAtomOf(connection);
    if (atom == XCB_ATOM_NONE)
        return std::nullopt;
    const XcbReply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(connection, xcb_get_property(connection, false, window, atom, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) != 16)
        return std::nullopt;
    const auto *extents = static_cast<const quint32 *>(xcb_get_property_value(property.get()));
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}

} // namespace

QMargins WindowFrame(const QWidget &window)
{
    if (xcb_connection_t *connection = X11Connection(); connection && window.internalWinId()) {
        if (const auto frame = AnnouncedFrame(connection, xcb_window_t(window.internalWinId())))
            return *frame;
    }
    return FrameAsQtReports(window);
}

WindowFrameWatcher::WindowFrameWatcher(QWidget *window)
    : QObject(window)
    , Window(window)
{
    if (xcb_connection_t *connection = X11Connection()) {
        FrameAtom = FrameAtomOf(connection);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

bool WindowFrameWatcher::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (FrameAtom == XCB_ATOM_NONE || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *property = static_cast<const xcb_property_notify_event_t *>(message);
    // Told after Qt has handled the event, not in the middle of it.
    if (property->atom == FrameAtom && property->window == xcb_window_t(Window->internalWinId()))
        QMetaObject::invokeMethod(this, &WindowFrameWatcher::FrameChanged, Qt::QueuedConnection);
    return false;
}
