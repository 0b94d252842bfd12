#pragma once

class QWidget;

// Frames the focused control of the window, on the control's parent, so that where the keyboard
// acts shows under every theme: also for controls whose style marks no focus (scroll bars, fields
// with a border of their own). The frame's look is the style sheet's (QFocusFrame).
void MarkFocus(QWidget *window);
