#pragma once

class QApplication;

// What the desktop learns of the program before its window exists: the name its menu entry and
// icon go by, the program's own accessible interfaces, and Qt's texts in the user's language.
void SetUpDesktop(QApplication &application);
