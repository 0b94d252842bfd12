#pragma once

#include <QRect>
#include <QSize>

// Where the Messreihe opens, frame included, on a screen whose free area is available: the main
// window is maximised and its controls keep their fixed places at its top left (flight), so on a
// wide screen the space right of them is free. The Messreihe fills that space where it is at
// least minimum; where it is not, it takes its minimum size at the screen's right edge, below the
// controls the flight cannot do without (keep: the height, Start and the readouts), and covers
// what matters least: the drawing area's lower right corner and the lower panels.
QRect PlaceBesideFlight(const QRect &available, const QRect &flight, const QRect &keep, const QSize &minimum);

// The smallest Messreihe that still shows its table, its commands and both pictures.
inline constexpr QSize MeasurementWindowMinimum{640, 400};
