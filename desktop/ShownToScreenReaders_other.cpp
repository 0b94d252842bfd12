#include "ShownToScreenReaders.h"

// Elsewhere Qt tells screen readers all there is of a widget shown or hidden.
void ReportShownAndHidden(QWidget *) {}
