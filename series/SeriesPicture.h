#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

class MeasurementSeries;
class QPainter;

// One of the Messreihe's pictures on the window: drawn by its painter in the palette's ink on its
// paper, read to a screen reader as its description, both anew whenever the series changes or
// Refresh is called (when what the picture shows is chosen anew).
class SeriesPicture : public QWidget {
    Q_OBJECT

public:
    using Painter = std::function<void(QPainter &, const QRectF &area, const QColor &ink, const QColor &paper)>;
    using Description = std::function<QString()>;

    SeriesPicture(const QString &name, const MeasurementSeries *series, Painter painter, Description description,
                  QWidget *parent = nullptr);
    QSize sizeHint() const override { return {360, 320}; }

    void Refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Painter Paint;
    Description Describe;
};
