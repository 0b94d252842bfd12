#pragma once

class QString;
class QWidget;

// Puts the program's own accessible interfaces in front of Qt's. Call it once the application
// exists and before any control is created: Qt keeps the interface it made first for a control.
void InstallAccessibleInterfaces();

// Prepares the window's line edits for a screen reader (see FocusBeforeSelection).
void SetUpAccessibility(QWidget *window);

// Has a screen reader say text now, wherever the focus is, without moving it.
void Announce(QWidget *window, const QString &text);
