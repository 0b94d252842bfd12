#include "AreaScale.h"

#include "ReadoutTexts.h"

#include <cmath>

namespace {

constexpr long double PixelsPerMetre = 8e-6L;
constexpr qint64 OriginX = 400;
constexpr qint64 OriginY = 399;

// Rounds a scaled coordinate; anything beyond the reach of a pixel (or not a number) lands far outside.
qint64 ScaledToPixels(double metres)
{
    const long double pixels = metres * PixelsPerMetre;
    constexpr long double farOutside = 1e15L;
    if (std::abs(pixels) < farOutside)
        return RoundHalfEven(pixels);
    return qint64(pixels < 0 ? -farOutside : farOutside);
}

} // namespace

qint64 MetresToPixelX(double x)
{
    return ScaledToPixels(x) + OriginX;
}

qint64 MetresToPixelY(double y)
{
    return OriginY - ScaledToPixels(y);
}
