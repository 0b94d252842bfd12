#include "PictureCommands.h"

#include "Accessibility.h"
#include "DocumentSave.h"
#include "OrbitPicture.h"
#include "OrbitRun.h"
#include "Unit1.h"
#include "WholeFile.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QStandardPaths>

PictureCommands::PictureCommands(TForm1 *window)
    : QObject(window)
    , Window(window)
{
    CopyAction = new QAction(QStringLiteral("Bild kopieren"), this);
    connect(CopyAction, &QAction::triggered, this, &PictureCommands::CopyPicture);
    SaveAction = new QAction(QStringLiteral("Bild speichern …"), this);
    connect(SaveAction, &QAction::triggered, this, &PictureCommands::SavePicture);
    // Ctrl+S anywhere in the window: a shortcut of the window's, so it never reaches a field as
    // a key. Ctrl+C stays the fields' own.
    SaveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    SaveAction->setShortcutContext(Qt::WindowShortcut);
    window->addAction(SaveAction);

    ArrowsAction = new QAction(QStringLiteral("Pfeile für Geschwindigkeit und Anziehung"), this);
    ArrowsAction->setCheckable(true);
    connect(ArrowsAction, &QAction::toggled, window->PaintBox1, &DrawingArea::SetArrowsShown);
    WithoutAnimationAction = new QAction(QStringLiteral("Ohne Animation fliegen"), this);
    WithoutAnimationAction->setCheckable(true);
    connect(WithoutAnimationAction, &QAction::toggled, this, &SetFlyWithoutAnimation);

    window->PaintBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(window->PaintBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        Window->RunHandler([this, at] { ContextMenu()->popup(Window->PaintBox1->mapToGlobal(at)); });
    });
    window->PaintBox1->installEventFilter(this);

    // The readouts change only by a command, never in a run's steps.
    for (QLineEdit *readout : {window->Edit2, window->Edit3, window->Edit4})
        connect(readout, &QLineEdit::textChanged, this, &PictureCommands::DescribeArea);
    DescribeArea();
}

bool PictureCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Window->PaintBox1)
        return QObject::eventFilter(watched, event);
    // The Menu key comes as a context menu request from the window system (X11, Wayland) or as
    // a plain key; Shift+F10 always as a key.
    bool fromKeyboard = false;
    if (event->type() == QEvent::ContextMenu)
        fromKeyboard = static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        fromKeyboard = (key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier)
                       || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
    }
    if (!fromKeyboard)
        return QObject::eventFilter(watched, event);
    // Amid the part of the area on the screen, its first entry chosen, so that a screen reader
    // says it and Return takes it. The mouse's menu stays under the pointer, nothing chosen.
    QMenu *menu = ContextMenu();
    if (!menu->isVisible()) {
        Window->RunHandler([this, menu] {
            QWidget *area = Window->PaintBox1;
            menu->popup(area->mapToGlobal(area->visibleRegion().boundingRect().center()));
            menu->setActiveAction(CopyAction);
        });
    }
    return true;
}

void PictureCommands::DescribeArea()
{
    Window->PaintBox1->setAccessibleDescription(PictureDescription(
        {Window->Edit2->text(), Window->Edit3->text(), Window->Edit4->text()}, Window->DecimalSeparator));
}

QMenu *PictureCommands::ContextMenu()
{
    // Made when first asked for: nothing of it is needed at start.
    if (!Menu) {
        Menu = new QMenu(QStringLiteral("Bild"), Window);
        Menu->setAccessibleName(QStringLiteral("Bild der Umlaufbahn"));
        Menu->addAction(CopyAction);
        Menu->addAction(SaveAction);
        Menu->addSeparator();
        Menu->addAction(ArrowsAction);
        Menu->addAction(WithoutAnimationAction);
    }
    return Menu;
}

QImage PictureCommands::OrbitPicture() const
{
    QImage picture = Window->PaintBox1->Snapshot();
    DescribePicture(picture, {Window->Edit2->text(), Window->Edit3->text(), Window->Edit4->text()},
                    Window->DecimalSeparator);
    return picture;
}

QString PictureCommands::SuggestedFileName() const
{
    return SuggestedPictureName(Window->Edit2->text(), Window->DecimalSeparator);
}

void PictureCommands::CopyPicture()
{
    Window->RunHandler([this] {
        auto *data = new QMimeData;
        data->setImageData(OrbitPicture());
        PutOnClipboard(data);
        Announce(Window, QStringLiteral("Bild kopiert"));
    });
}

void PictureCommands::SavePicture()
{
    Window->RunHandler([this] {
        // Looked up when first needed, not at start.
        if (Folder.isEmpty()) {
            const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
            Folder = QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
        }
        const QString kept = KeepDocument(
            Window,
            {QStringLiteral("Bild speichern"), QDir(Folder).filePath(SuggestedFileName()),
             QStringLiteral("PNG-Bilder (*.png)")},
            [this](const QString &fileName) { return PicturePng(OrbitPicture(), fileName); },
            [](const QString &fileName, const QByteArray &png) {
                WriteWholeFile(png, fileName, QStringLiteral("Das Bild"));
            });
        if (!kept.isEmpty())
            PictureKept(kept);
    });
}

void PictureCommands::SavePictureTo(const QString &fileName)
{
    Window->RunHandler([this, &fileName] {
        WritePicture(OrbitPicture(), fileName);
        PictureKept(fileName);
    });
}

void PictureCommands::PictureKept(const QString &fileName)
{
    Folder = QFileInfo(fileName).absolutePath();
    Announce(Window, QStringLiteral("Bild gespeichert: %1").arg(QuotedFileName(QFileInfo(fileName).fileName())));
}
