#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>

class QWidget;

// The frame the window system puts round a top-level window: on X11 as the window manager
// announces it now (the _NET_FRAME_EXTENTS property), elsewhere as Qt reports it.
//
// Qt 6.4 workaround: Qt 6.4's X11 plugin keeps the frame it read first, which is wrong once a
// maximised window with a thinner frame is restored. Removable, X11 included, with the first Qt
// that reads the frame again when the window manager announces a new one: none up to Qt 6.4.2.
QMargins WindowFrame(const QWidget &window);

// The frame as Qt reports it: where the window system has no word of its own, the frame.
QMargins FrameAsQtReports(const QWidget &window);

// Tells when the window manager announces a new frame for a window. The window manager may do so
// after it has moved and resized the window, so no move or resize event follows (X11 only).
class WindowFrameWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit WindowFrameWatcher(QWidget *window);
    ~WindowFrameWatcher() override;

    // Whether the window system announces frames at all; without, Qt's move and resize events tell.
    bool Watching() const { return FrameAtom != 0; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void FrameChanged();

private:
    QWidget *Window;
    quint32 FrameAtom = 0;
};
