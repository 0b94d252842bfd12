#include "SeriesColours.h"

#include <array>

QColor OrbitColour(int height)
{
    // Okabe and Ito's colours without their yellow and their black, which vanish on white or on
    // a dark theme's background, and without their reddish purple, which red-green colour blind
    // eyes hardly tell from their blue.
    static constexpr std::array<QRgb, 5> colours{0x0072B2, 0xE69F00, 0x009E73, 0xD55E00, 0x56B4E9};
    return QColor(colours[static_cast<std::size_t>(height) % colours.size()]);
}

Qt::PenStyle HeightPenStyle(int height)
{
    static constexpr std::array<Qt::PenStyle, 3> styles{Qt::SolidLine, Qt::DashLine, Qt::DotLine};
    return styles[static_cast<std::size_t>(height) / 5 % styles.size()];
}

QList<double> DistinctHeights(const QList<FlightRecord> &rows)
{
    QList<double> heights;
    for (const FlightRecord &row : rows) {
        if (!heights.contains(row.AltitudeKm))
            heights.append(row.AltitudeKm);
    }
    return heights;
}

int HeightNumber(const QList<FlightRecord> &rows, int row)
{
    return static_cast<int>(DistinctHeights(rows).indexOf(rows.at(row).AltitudeKm));
}

QColor RowColour(const QList<FlightRecord> &rows, int row)
{
    return OrbitColour(HeightNumber(rows, row));
}
