#include "TextDrags.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <limits>

void KeepDragsFromStarting()
{
    // A drag starts once the mouse has moved this far with its button down: never, here.
    QGuiApplication::styleHints()->setStartDragDistance(std::numeric_limits<int>::max() / 4);
}
