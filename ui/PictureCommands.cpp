#include "PictureCommands.h"

#include "Accessibility.h"
#include "ErrorBox.h"
#include "OrbitPicture.h"
#include "OrbitRun.h"
#include "Unit1.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QStandardPaths>

#include <exception>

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
    connect(window->PaintBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { ContextMenu()->popup(Window->PaintBox1->mapToGlobal(at)); });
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
    try {
        QGuiApplication::clipboard()->setImage(OrbitPicture());
        Announce(Window, QStringLiteral("Bild kopiert"));
    } catch (const std::exception &error) {
        ShowErrorBox(Window, QString::fromUtf8(error.what()));
    }
}

void PictureCommands::SavePicture()
{
    QString fileName;
    try {
        // Looked up when first needed, not at start.
        if (Folder.isEmpty()) {
            const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
            Folder = QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
        }
        // The dialog's own event loop holds a run in progress, as an error box does.
        fileName = QFileDialog::getSaveFileName(Window, QStringLiteral("Bild speichern"),
                                                QDir(Folder).filePath(SuggestedFileName()),
                                                QStringLiteral("PNG-Bilder (*.png)"));
    } catch (const std::exception &error) {
        ShowErrorBox(Window, QString::fromUtf8(error.what()));
        return;
    }
    if (!fileName.isEmpty())
        SavePictureTo(fileName);
}

void PictureCommands::SavePictureTo(const QString &fileName)
{
    try {
        WritePicture(OrbitPicture(), fileName);
        Folder = QFileInfo(fileName).absolutePath();
    } catch (const std::exception &error) {
        ShowErrorBox(Window, QString::fromUtf8(error.what()));
    }
}
