#pragma once

class QCoreApplication;

// Loads Qt's own translations for the user's language, so that the texts Qt supplies (the
// fields' context menus, the scroll bars' menus, standard buttons) follow the system's
// language as the rest of the desktop does. Without a translation Qt's English stays.
void LoadQtTranslations(QCoreApplication &application);
