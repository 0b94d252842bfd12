#include "FocusReturn.h"

// The window manager hands the focus back.
void PrepareFocusReturn(QGuiApplication &) {}
