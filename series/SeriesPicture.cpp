/*
 * Shows a picture that two callbacks supply, one painting and one describing it. A change in the
 * series leads to Refresh, which renews the description at once and leaves the painting to the
 * next paint event.
 */
#include "SeriesPicture.h"

#include "MeasurementSeries.h"

#include <QPainter>

SeriesPicture::SeriesPicture(const QString &name, const MeasurementSeries *series, Painter painter,
                             Description description, QWidget *parent)
    : QWidget(parent)
    , Paint(std::move(painter))
    , Describe(std::move(description))
{
    setAccessibleName(name);
    // On the Tab chain, so that a screen reader meets the picture and reads its description.
    setFocusPolicy(Qt::TabFocus);
    setMinimumSize(200, 150);
    for (auto signal : {&MeasurementSeries::rowsInserted, &MeasurementSeries::rowsRemoved})
        connect(series, signal, this, &SeriesPicture::Refresh);
    connect(series, &MeasurementSeries::modelReset, this, &SeriesPicture::Refresh);
    // Calls Describe during construction, so whatever the callback uses must be ready by then.
    Refresh();
}

void SeriesPicture::Refresh()
{
    setAccessibleDescription(Describe());
    update();
}

void SeriesPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Paint(painter, rect(), palette().color(QPalette::Text), palette().color(QPalette::Base));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DashLine));
        // Moved in by 1, the pen of width 2 stays wholly inside the widget.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}
