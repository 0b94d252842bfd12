#pragma once

// Makes the fonts that come with the program known to Qt, where the system's fonts are out of
// reach (the browser); on a desktop the system's own fonts serve. Call after the application
// object exists.
void LoadBundledFonts();
