#pragma once

// Picks the window system before the application object exists, and says plainly when there is none.
//
// Where the user has chosen no platform (QT_QPA_PLATFORM unset or empty, no -platform option) and
// an X display answers, the program runs through X11, XWayland included: Qt 6.4's Wayland plugin
// copies the whole window buffer at every flush, which makes a run several times slower there.
// With Wayland alone it runs natively. Where no window system can be reached, found here or when
// Qt starts its platform, it prints one sentence to stderr and the program exits with code 1.
//
// Returns false when it has already said so; main then returns 1.
bool ChooseWindowSystem(int argc, char *argv[]);

// On native Wayland, Qt loads the EGL and Mesa drivers for buffers that only OpenGL would use,
// some 60 MB of memory; this program paints in software. Where Qt is about to take the Wayland
// platform and the user has not set QT_WAYLAND_CLIENT_BUFFER_INTEGRATION, it sets "none". Call
// after ChooseWindowSystem, before the application object.
void LeaveOutGraphicsBuffersOnWayland(int argc, char *argv[]);
