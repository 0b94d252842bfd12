#pragma once

// Picks the window system before the application object exists, and says plainly when there is none.
//
// Where the user has chosen no platform (QT_QPA_PLATFORM unset or empty, no -platform option) and
// an X display answers, the program runs through X11, XWayland included. With Wayland alone it runs
// natively. Where no window system can be reached, found here or when Qt starts its platform, it
// prints one sentence to stderr and the program exits with code 1.
//
// Qt 6.4 workaround: Qt 6.4's Wayland plugin copies the whole window buffer at every flush while
// the compositor still holds the last one, and a run flushes once a step; a paced flight keeps its
// schedule natively too, but spends far more CPU than through X11. Removable, native Wayland then
// preferred, with the first Qt whose Wayland plugin copies only the damaged part: none up to Qt
// 6.4.2 (bench/run_benchmarks.sh compares the window systems).
//
// Returns false when it has already said so; main then returns 1.
bool ChooseWindowSystem(int argc, char *argv[]);

// On native Wayland, Qt loads the EGL and Mesa drivers for buffers that only OpenGL would use, a
// large share of the program's memory; this program paints in software. Where Qt is about to take
// the Wayland platform and the user has not set QT_WAYLAND_CLIENT_BUFFER_INTEGRATION, it sets
// "none". Call after ChooseWindowSystem, before the application object.
void LeaveOutGraphicsBuffersOnWayland(int argc, char *argv[]);

// The per-system part of ChooseWindowSystem (WindowSystem_xcb.cpp, WindowSystem_other.cpp): where
// the system lets the program ask before Qt starts, picks the window system whose display answers
// and sets QT_QPA_PLATFORM to it; the user's choice of a platform stands. Returns false where no
// display answers, true where one does or where Qt's platform is left to find its own (and reports
// itself when it fails). Each argument is Qt's option of that name, null where not given.
bool PickDisplayThatAnswers(const char *platformOption, const char *displayOption);
