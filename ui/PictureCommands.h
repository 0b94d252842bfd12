#pragma once

#include <QObject>
#include <QString>

class QAction;
class QImage;
class QMenu;
class TForm1;

// The drawing area's picture, taken away for a worksheet: the area's context menu copies it to
// the clipboard or saves it as a PNG file (saving also by Ctrl+S anywhere in the window), with
// the readouts written into it. Nothing on the window changes for it. The same menu switches
// the satellite's arrows on and off, and flights without animation. It opens from the keyboard
// too (the Menu key, Shift+F10) where the area has the focus, and a screen reader hears on the
// area what the saved picture's description says.
class PictureCommands : public QObject {
    Q_OBJECT

public:
    explicit PictureCommands(TForm1 *window);

    // The area's picture at the screen's pixel ratio, the readouts written into it.
    QImage OrbitPicture() const;
    QString SuggestedFileName() const;

    // Each handler shows a failure in the error box itself.
    void CopyPicture();
    // Asks for the file in the desktop's save dialog; cancelled, it does nothing.
    void SavePicture();
    void SavePictureTo(const QString &fileName);

    // The drawing area's context menu.
    QMenu *ContextMenu();
    QAction *CopyAction = nullptr;
    QAction *SaveAction = nullptr;
    // Checked: the satellite carries its arrows for velocity and pull during a flight.
    QAction *ArrowsAction = nullptr;
    // Checked: flights run as fast as the machine allows.
    QAction *WithoutAnimationAction = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where the picture was kept: the next save starts there, and a screen reader hears the name.
    void PictureKept(const QString &fileName);
    void DescribeArea();

    TForm1 *Window;
    QMenu *Menu = nullptr;
    // Where the last picture went: the next one is offered the same folder.
    QString Folder;
};
