#include "ApplicationIcon.h"

#include <QEvent>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>
#include <QWindow>

// The compiled-in icons live in this static library; registered once, before the first use.
static void RegisterIcons()
{
    Q_INIT_RESOURCE(icons);
}

QIcon ApplicationIcon()
{
    static const bool registered = (RegisterIcons(), true);
    Q_UNUSED(registered);
    QIcon compiledIn;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // Read as the PNGs they are: a reader left to find out the format itself first loads
        // every image plugin Qt has to ask it, which costs the start more memory than the icon.
        QImageReader reader(QStringLiteral(":/icons/%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            compiledIn.addPixmap(QPixmap::fromImage(image));
    }
    return QIcon::fromTheme(QString::fromLatin1(ApplicationId), compiledIn);
}

namespace {

// Qt paints a top-level widget while it handles its window's first expose event: the icon is set
// from the event queue once that is done.
class IconAfterFirstPaint : public QObject {
public:
    explicit IconAfterFirstPaint(QWidget *window)
        : QObject(window)
        , Window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The native window exists from the show on.
        if (watched == Window && event->type() == QEvent::Show && Window->windowHandle())
            Window->windowHandle()->installEventFilter(this);
        QWindow *native = Window->windowHandle();
        if (native && watched == native && event->type() == QEvent::Expose && native->isExposed()) {
            Window->removeEventFilter(this);
            native->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    Window->setWindowIcon(ApplicationIcon());
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *Window;
};

} // namespace

void SetIconAfterFirstPaint(QWidget *window)
{
    new IconAfterFirstPaint(window);
}
