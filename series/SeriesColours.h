#pragma once

#include "FlightRecord.h"

#include <QColor>
#include <QList>

// The colour of the n-th height's orbit, from a set that stays apart for red-green colour
// blindness (Okabe and Ito) and shows on light and dark backgrounds alike; after five it starts
// again, and HeightPenStyle then tells the heights apart.
QColor OrbitColour(int height);
// Solid for the first five heights, dashed for the next five, dotted after: with the colours, ten
// and more heights stay apart.
Qt::PenStyle HeightPenStyle(int height);

// The heights of the rows, each once, in the order first flown.
QList<double> DistinctHeights(const QList<FlightRecord> &rows);
// The number of a row's height among DistinctHeights: a height flown again keeps the number, and
// so the colour, it had first.
int HeightNumber(const QList<FlightRecord> &rows, int row);
QColor RowColour(const QList<FlightRecord> &rows, int row);
