#include "WindowSystem.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_connection_t *Probe = nullptr;

void CloseProbe()
{
    xcb_disconnect(Probe);
    Probe = nullptr;
}

// Connects as Qt's xcb plugin will: same display (-display, else DISPLAY), same authority file. An X server whose last
// client leaves resets, and refuses connections meanwhile (Xvfb, a bare xinit): the probe
// stays connected until the application object's constructor has Qt's own connection.
bool XDisplayAnswers(const char *displayOption)
{
    Probe = xcb_connect(displayOption, nullptr);
    if (xcb_connection_has_error(Probe) != 0) {
        CloseProbe();
        return false;
    }
    qAddPreRoutine(CloseProbe);
    return true;
}

// Connects to the socket the Wayland client library would use.
bool WaylandDisplayAnswers()
{
    // A compositor that starts the program hands it a connected socket.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return true;
    const char *name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name)
        name = "wayland-0";
    std::string path = name;
    if (path.front() != '/') {
        const char *runtimeDirectory = std::getenv("XDG_RUNTIME_DIR");
        if (!runtimeDirectory || !*runtimeDirectory)
            return false;
        path = std::string(runtimeDirectory) + '/' + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socketDescriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketDescriptor < 0)
        return false;
    const bool answers = connect(socketDescriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    close(socketDescriptor);
    return answers;
}

} // namespace

// With the xcb library the start-up decides before Qt where it can.
bool PickDisplayThatAnswers(const char *platformOption, const char *displayOption)
{
    // The user's choice stands, and Qt reports when it fails.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || platformOption)
        return true;
    if (XDisplayAnswers(displayOption)) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    // An X display named on the command line is the user's choice too.
    if (displayOption || !WaylandDisplayAnswers())
        return false;
    // Qt itself picks Wayland only when WAYLAND_DISPLAY or the session type names it; its Wayland
    // plugin, like any Wayland client, also finds a compositor on the default socket.
    qputenv("QT_QPA_PLATFORM", "wayland");
    return true;
}
