#pragma once

#include "FlightRecord.h"

#include <QAbstractTableModel>
#include <QList>
#include <QLocale>

// The class's measurement series: a row for every flight that went once round and showed its
// period, as long as the program runs. Its cells are texts in the user's locale.
class MeasurementSeries : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        Altitude,
        SpeedMs,
        SpeedKmh,
        PeriodShown,
        PeriodSeconds,
        Radius,
        KeplerRatio,
        EarthMass,
        ColumnCount
    };

    explicit MeasurementSeries(QObject *parent = nullptr);

    void Add(const FlightRecord &row);
    // Rows given by their numbers, in any order.
    void Remove(QList<int> rows);
    void Clear();
    const QList<FlightRecord> &Rows() const { return Records; }

    // A cell as the table shows it, in the default locale (the user's): heights bare as the
    // altitude field shows them, the other numbers' thousands grouped as the readouts are;
    // grouped false leaves every number bare, with the locale's decimal separator, as
    // spreadsheets read it.
    QString CellText(int row, int column, bool grouped = true) const;
    static QString HeaderText(int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<FlightRecord> Records;
};
