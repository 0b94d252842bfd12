#include "PageAccessibility.h"

// On the desktop a screen reader asks Qt directly; there is no page to tell.
void ConnectPageAccessibility() {}

void AnnounceInPage(const QString &) {}
