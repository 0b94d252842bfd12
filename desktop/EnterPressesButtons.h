#pragma once

class QWidget;

// Return and Enter (the keypad's too) press the window's focused push button, as Space does.
// Qt leaves them to a dialog's default button; on a plain window they did nothing.
void PressButtonsWithEnter(QWidget *window);
