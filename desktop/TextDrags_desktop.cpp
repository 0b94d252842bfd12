/*
 * An empty body, so drags start as Qt has them.
 */
#include "TextDrags.h"

void KeepDragsFromStarting() {}
