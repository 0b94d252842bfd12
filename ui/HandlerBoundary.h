#pragma once

#include <exception>

class QWidget;

// Shows a handler's failure in the error box over the window: the message whole, even where a
// NUL in a rejected text cuts what() short.
void ShowFailure(QWidget *window, const std::exception &failure);

// The boundary of every handler of every window: a failure ends the handler's remaining steps
// here, never inside Qt, and shows its message in the error box over the window; the program
// goes on.
template <typename Steps>
void RunHandlerIn(QWidget *window, Steps &&steps)
{
    try {
        steps();
    } catch (const std::exception &failure) {
        ShowFailure(window, failure);
    }
}
