#pragma once

class QApplication;

// What the desktop learns of the program before its window exists: the name its menu entry and
// icon go by, the program's own accessible interfaces, Qt's texts in the user's language, the fonts
// that come with it, and what the program leaves behind when it ends.
void SetUpDesktop(QApplication &application);
