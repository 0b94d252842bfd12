#pragma once

class QString;

// Where the program runs inside a web page, the browser's screen readers see the page's own
// elements and nothing of what Qt draws into its canvas: these hand the page what they must hear
// and find. Elsewhere they do nothing, since the desktop's screen readers ask Qt itself.

// Mirrors the controls for the page from now on: their names, roles, values and Qt's focus, and the
// sentence of an error box as it appears. Call it once the application exists.
void ConnectPageAccessibility();

// Has the page's live region say text, beside what Announce tells Qt's own screen reader bridge.
void AnnounceInPage(const QString &text);
