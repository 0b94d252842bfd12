#include "BundledFonts.h"

// The desktop's fonts are the system's: the package recommends the layout's.
void LoadBundledFonts() {}
