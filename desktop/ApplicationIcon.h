#pragma once

#include <QIcon>

class QWidget;

// The program's id: the name of its desktop entry, of its icon in the icon theme and of its
// app-store data.
inline constexpr char ApplicationId[] = "io.github.kreisbahnen.Kreisbahnen";

// The program's icon from the desktop's icon theme, so that the window shows what the menu
// shows; where the theme has none (run from a build tree), the copy compiled into the program.
QIcon ApplicationIcon();

// Gives the window that icon once it has first been painted: the theme look-up and the decoding of
// the icon's pictures then hold up nothing the user waits for.
void SetIconAfterFirstPaint(QWidget *window);
