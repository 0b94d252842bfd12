#include "MeasurementPlacement.h"

#include <algorithm>

namespace {

// Between the flight's controls and the Messreihe, so that neither seems to belong to the other.
constexpr int Gap = 8;

} // namespace

QRect PlaceBesideFlight(const QRect &available, const QRect &flight, const QRect &keep, const QSize &minimum)
{
    if (available.isEmpty())
        return {QPoint(), minimum};
    const QRect free(QPoint(flight.right() + 1 + Gap, available.top()), available.bottomRight());
    if (free.width() >= minimum.width() && free.height() >= minimum.height())
        return free;
    const QSize size = minimum.boundedTo(available.size());
    const int left = available.right() + 1 - size.width();
    // As high as the screen lets it below the controls kept in view; higher only where it must.
    const int below = std::clamp(keep.bottom() + 1 + Gap, available.top(), available.bottom() + 1);
    const int top = std::max(available.top(), std::min(below, available.bottom() + 1 - size.height()));
    return {left, top, size.width(), available.bottom() + 1 - top};
}
