#pragma once

#include <QObject>
#include <QRect>

class QWidget;
class WindowFrameWatcher;

// Gives a top-level window the outer bounds, frame included, that the program chose for it. The
// frame is known only once the window manager has framed the window: until then the window is
// placed as if it had none, and each move, resize or new frame that follows is a chance to fit
// again, a dozen at most. A window system that places windows itself (Wayland) gets the size alone.
class FramedGeometry : public QObject {
    Q_OBJECT

public:
    explicit FramedGeometry(QWidget *window);

    // Takes effect at once and keeps fitting while the window is shown and framed.
    void SetBounds(const QRect &bounds);
    QRect Bounds() const { return Target; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool Placed() const;
    void Fit();

    QWidget *Window;
    WindowFrameWatcher *FrameWatcher;
    QRect Target;
    int AttemptsLeft = 0;
    bool FrameAnnounced = false;
};
