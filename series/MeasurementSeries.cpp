#include "MeasurementSeries.h"

#include "KeplerLaw.h"
#include "ReadoutTexts.h"

#include <algorithm>

MeasurementSeries::MeasurementSeries(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void MeasurementSeries::Add(const FlightRecord &row)
{
    const int added = static_cast<int>(Records.size());
    beginInsertRows({}, added, added);
    Records.append(row);
    endInsertRows();
}

void MeasurementSeries::Remove(QList<int> rows)
{
    // From the last on, so that the numbers of those still to go stay valid.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : rows) {
        if (row < 0 || row >= Records.size())
            continue;
        beginRemoveRows({}, row, row);
        Records.removeAt(row);
        endRemoveRows();
    }
}

void MeasurementSeries::Clear()
{
    beginResetModel();
    Records.clear();
    endResetModel();
}

QString MeasurementSeries::CellText(int row, int column, bool grouped) const
{
    const FlightRecord &record = Records.at(row);
    // The user's locale, read afresh for every text.
    QLocale locale;
    if (!grouped)
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Heights as the altitude field shows them, without grouping.
    QLocale heights = locale;
    heights.setNumberOptions(QLocale::OmitGroupSeparator);
    switch (column) {
    case Altitude:
        return heights.toString(record.AltitudeKm, 'f', QLocale::FloatingPointShortest);
    case SpeedMs:
        return locale.toString(static_cast<qlonglong>(record.SpeedMs));
    case SpeedKmh:
        return locale.toString(static_cast<qlonglong>(record.SpeedKmh));
    case PeriodShown:
        return QString::fromStdString(record.PeriodText);
    case PeriodSeconds:
        return locale.toString(static_cast<qlonglong>(record.PeriodSeconds));
    case Radius:
        return heights.toString(record.RadiusKm, 'f', QLocale::FloatingPointShortest);
    case KeplerRatio:
        // About 99,000 in these units: whole numbers show the law as well as any decimals would.
        return locale.toString(static_cast<qlonglong>(RoundHalfEven(record.KeplerRatio)));
    case EarthMass:
        // Three digits, as the constants G and the rounded period allow: about 5,97.
        return locale.toString(EarthMassFromRow(record), 'f', 2);
    default:
        return {};
    }
}

QString MeasurementSeries::HeaderText(int column)
{
    switch (column) {
    case Altitude:
        return QStringLiteral("Höhe (km)");
    case SpeedMs:
        return QStringLiteral("Geschwindigkeit (m/s)");
    case SpeedKmh:
        return QStringLiteral("Geschwindigkeit (km/h)");
    case PeriodShown:
        return QStringLiteral("Umlaufdauer (h : m : s)");
    case PeriodSeconds:
        return QStringLiteral("Umlaufdauer T (s)");
    case Radius:
        return QStringLiteral("Bahnradius r (km)");
    case KeplerRatio:
        return QStringLiteral("T² / r³ (s² / (1000 km)³)");
    case EarthMass:
        return QStringLiteral("Erdmasse M (10²⁴ kg)");
    default:
        return {};
    }
}

int MeasurementSeries::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(Records.size());
}

int MeasurementSeries::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MeasurementSeries::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Records.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return CellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return index.column() == PeriodShown ? int(Qt::AlignCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant MeasurementSeries::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    if (orientation == Qt::Horizontal) {
        // On the screen the unit goes on a line of its own, so that the table fits beside the
        // flight; a screen reader hears the header in one.
        QString header = HeaderText(section);
        if (const qsizetype unit = header.indexOf(QStringLiteral(" (")); role == Qt::DisplayRole && unit > 0)
            header[unit] = u'\n';
        return header;
    }
    // The flight's number, as the class counts them.
    return QString::number(section + 1);
}
