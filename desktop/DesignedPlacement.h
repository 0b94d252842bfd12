#pragma once

#include <QObject>
#include <QRect>

class QWidget;
class WindowFrameWatcher;

// The designed bounds moved the least distance that brings them wholly into the available area,
// and made smaller only along a side where they are larger than the area.
QRect FitIntoArea(const QRect &bounds, const QRect &available);

// Gives a window its designed bounds, frame included, the first time it is restored from its
// maximised start, as far as they fit the available area of the window's screen. The window
// system's own moves and resizes of the restore, and its new frame, may arrive after the request:
// each is a chance to fit again, a dozen at most. Later restores keep whatever the user made of the
// window.
class DesignedPlacement : public QObject {
    Q_OBJECT

public:
    // Places the window at once, before it is shown; watches it from then on.
    DesignedPlacement(QWidget *window, const QRect &bounds);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The inner geometry that gives the window its fitted bounds with its present frame.
    QRect Target() const;
    static bool Placeable();
    bool Placed() const;
    void Place();
    // One attempt of the dozen: places the window, or ends the attempts once it is in place.
    void Fit();

    QWidget *Window;
    QRect Bounds;
    bool RestoredOnce = false;
    int AttemptsLeft = 0;
    bool FrameAnnounced = false;
    WindowFrameWatcher *FrameWatcher;
};
