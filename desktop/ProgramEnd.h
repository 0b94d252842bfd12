#pragma once

class QGuiApplication;

// What is left once the user has ended the program: on a desktop the window is gone and the
// process ends; in the browser the page stays, and says so.
void PrepareProgramEnd(QGuiApplication &application);
