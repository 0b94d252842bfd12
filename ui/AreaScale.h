#pragma once

#include <QtGlobal>

// The drawing area's scale, shared by what draws into it and what draws over it: 800 pixels a
// side, 125 km a pixel.
inline constexpr int AreaSide = 800;

// Pixel column and row of a model position in metres: the Earth's centre at (400, 399), the
// model's y axis up. Far-off positions map far outside the area.
qint64 MetresToPixelX(double x);
qint64 MetresToPixelY(double y);
