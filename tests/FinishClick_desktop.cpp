/*
 * Returns at once, so callers need no platform check of their own.
 */
#include "FinishClick.h"

void FinishClick() {}
