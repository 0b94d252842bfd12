#pragma once

class QGuiApplication;

// Where the focus goes when a window closes: on a desktop the window manager hands it to the
// window that had it before, and Qt gives that window's control its focus back. The browser has
// no window manager; there the program does the same itself.
void PrepareFocusReturn(QGuiApplication &application);
