#pragma once

#include <QString>

class QWidget;

// The program file's name up to its first dot, every character after the first in lower case.
QString ApplicationTitle();

// The message as the user sees it in the error box: with a full stop at its end.
QString ErrorBoxText(const QString &message);

// Shows the message, as plain text, in a modal error box (stop icon, one OK button, the
// application's title), until closed (ShowModalBox: in the browser the call returns at once).
void ShowErrorBox(QWidget *parent, const QString &message);
