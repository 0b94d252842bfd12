#include "Announcements.h"
#include "FileSizeLimit.h"
#include "FilesIn.h"
#include "WindowFixture.h"

#include "DrawingArea.h"
#include "MeasurementWindow.h"
#include "OrbitPicture.h"
#include "PictureCommands.h"

#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <optional>

// The drawing area's picture taken away for a worksheet: copied through the area's context
// menu, saved as a PNG that names its orbit, and every failure told in one German sentence with
// nothing else changed. Run under German regional settings.
namespace {

constexpr QRgb Yellow = qRgb(255, 255, 0);
constexpr QRgb White = qRgb(255, 255, 255);

// A pixel of the trace, up and to the right of the Earth's centre at (400, 399): inside the area
// at every altitude. 125 km a pixel.
QPoint OnTheCircle(int altitudeKm)
{
    const double offset = (6378 + altitudeKm) * 1000 * 8e-6 / std::sqrt(2.0);
    return {400 + qRound(offset), 399 - qRound(offset)};
}

bool AnyPixel(const QImage &image, const QRect &inside, QRgb colour)
{
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

int CountPixels(const QImage &image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

QImage Background()
{
    return QImage(QStringLiteral(KREISBAHNEN_RESOURCES_DIR "/earth.png")).convertToFormat(QImage::Format_RGB32);
}

// The keywords of a PNG file's text chunks (tEXt, zTXt, iTXt), read from its bytes: what an
// image viewer lists.
QStringList TextChunkKeywords(const QByteArray &png)
{
    QStringList keywords;
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const quint32 length = quint32(uchar(png[at])) << 24 | quint32(uchar(png[at + 1])) << 16
                               | quint32(uchar(png[at + 2])) << 8 | quint32(uchar(png[at + 3]));
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
            const QByteArray data = png.mid(at + 8, length);
            keywords << QString::fromLatin1(data.left(data.indexOf('\0')));
        }
        at += 12 + qsizetype(length);
    }
    return keywords;
}

// Opens the area's context menu with a right click, as a user does: through the window, as the
// window system delivers it, so that Qt makes the context menu event of it.
QMenu *OpenContextMenu(TForm1 &window)
{
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, window.PaintBox1->mapTo(&window, QPoint(200, 100)));
    QMenu *menu = window.Pictures->ContextMenu();
    if (!QTest::qWaitForWindowExposed(menu))
        return nullptr;
    return menu;
}

void ClickMenuEntry(QMenu *menu, QAction *entry)
{
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
}

// Answers the save dialog once it opens, as a user would: records what it offers, then saves
// under the given name or, with none, cancels. It also notes whether a run in progress went on
// while the dialog was open.
class SaveDialogAnswer : public QObject {
public:
    explicit SaveDialogAnswer(const QString &fileName = {})
        : FileName(fileName)
    {
        connect(&Poll, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (!Opened) {
                Opened = true;
                Title = dialog->windowTitle();
                Offered = dialog->selectedFiles().value(0);
                Filters = dialog->nameFilters();
                ElapsedWhenOpened = Orbit.Elapsed;
                // Some time with the dialog open, to see whether the run stands still.
                OpenedAt.start();
                return;
            }
            if (OpenedAt.elapsed() < 200)
                return;
            RunHeld = Orbit.Elapsed == ElapsedWhenOpened;
            if (FileName.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(FileName);
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        Poll.start(10);
    }

    bool Opened = false;
    QString Title;
    QString Offered;
    QStringList Filters;
    double ElapsedWhenOpened = -1;
    bool RunHeld = false;

private:
    QString FileName;
    QTimer Poll;
    QElapsedTimer OpenedAt;
};

// Does something once the area has been painted so often during a run.
class AfterPaints : public QObject {
public:
    AfterPaints(QWidget *area, int paints, std::function<void()> action)
        : Limit(paints)
        , Action(std::move(action))
    {
        area->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Out of the paint event: from the run's next dispatch, as a user's command comes.
        if (event->type() == QEvent::Paint && ++Paints == Limit)
            QTimer::singleShot(0, this, Action);
        return QObject::eventFilter(watched, event);
    }

private:
    int Paints = 0;
    int Limit;
    std::function<void()> Action;
};

// Counts the presses of S that reach a widget's own event filters.
class KeyCounter : public QObject {
public:
    explicit KeyCounter(QWidget *widget) { widget->installEventFilter(this); }
    int Presses = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        Presses += event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_S;
        return QObject::eventFilter(watched, event);
    }
};

void FlyOnceRound(TForm1 &window)
{
    window.ScrollBar2->setValue(window.ScrollBar2->maximum());
    QTest::mouseClick(window.Button1, Qt::LeftButton);
}

} // namespace

class TestOrbitPicture : public QObject {
    Q_OBJECT

private slots:
    void contextMenu();
    void keyboardMenu_data();
    void keyboardMenu();
    void copiedPicture();
    void copiedWithoutTheInfoBox();
    void copiedDuringARun();
    void suggestedName_data();
    void suggestedName();
    void savedPicture_data();
    void savedPicture();
    void saveShortcut_data();
    void saveShortcut();
    void saveDialogOffersTheLastFolder();
    void saveDialogKeepsItsFolderAfterAnother();
    void saveDialogDuringARun();
    void failedSaveDuringARun();
    void failures_data();
    void failures();
};

void TestOrbitPicture::contextMenu()
{
    const auto window = OpenWindow();
    QMenu *menu = OpenContextMenu(*window);
    QVERIFY(menu);
    QVERIFY(menu->isVisible());
    // Beside the area, under the pointer.
    QCOMPARE(menu->pos(), window->PaintBox1->mapToGlobal(QPoint(200, 100)));

    // A screen reader hears the menu and its entries in German, the save's shortcut with it.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(menu);
    QCOMPARE(accessible->role(), QAccessible::PopupMenu);
    QCOMPARE(accessible->text(QAccessible::Name), "Bild der Umlaufbahn");
    QStringList entries;
    for (int i = 0; i < accessible->childCount(); ++i)
        entries << accessible->child(i)->text(QAccessible::Name);
    QCOMPARE(entries, QStringList({"Bild kopieren", "Bild speichern …", "", "Pfeile für Geschwindigkeit und Anziehung",
                                   "Ohne Animation fliegen"}));
    // Qt 6.4 hands a screen reader the shortcut in its portable form; the menu shows "Strg+S".
    QCOMPARE(accessible->child(1)->text(QAccessible::Accelerator), "Ctrl+S");

    // Under the mouse nothing is chosen, and the area takes no focus.
    QCOMPARE(menu->activeAction(), nullptr);
    QVERIFY(!window->PaintBox1->hasFocus());

    // Nothing on the window moved or came up for it.
    menu->close();
    QCOMPARE(window->PaintBox1->geometry(), QRect(8, 8, 800, 800));
}

void TestOrbitPicture::keyboardMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::addRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::addRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
}

void TestOrbitPicture::keyboardMenu()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);

    const auto window = OpenWindow();
    FlyOnceRound(*window);
    QGuiApplication::clipboard()->clear();
    // Reached with Tab from the control before it, as a pupil reaches it.
    QApplication::setActiveWindow(window.get());
    window->Button7->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window->Button7, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window->PaintBox1);

    // The key as the window system delivers it, to the window.
    QTest::keyClick(window->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QMenu *menu = window->Pictures->ContextMenu();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // Its first entry chosen, so that a screen reader says it; amid the area.
    QCOMPARE(menu->activeAction(), window->Pictures->CopyAction);
    const QRect area(window->PaintBox1->mapToGlobal(QPoint(0, 0)), window->PaintBox1->size());
    QVERIFY(area.contains(menu->geometry().topLeft()));

    // Return takes it: the picture is copied, and a screen reader hears so.
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(!menu->isVisible());
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(copied, window->PaintBox1->Snapshot().convertToFormat(QImage::Format_RGB32));
    QCOMPARE(Announcements(*window), QStringList({"Bild kopiert"}));
    QCOMPARE(QApplication::focusWidget(), window->PaintBox1);
}

void TestOrbitPicture::copiedPicture()
{
    const auto window = OpenWindow();
    FlyOnceRound(*window);
    QCOMPARE(window->Edit4->text(), "1 : 40 : 52");
    QGuiApplication::clipboard()->clear();

    QMenu *menu = OpenContextMenu(*window);
    QVERIFY(menu);
    ClickMenuEntry(menu, window->Pictures->CopyAction);

    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(copied.size(), QSize(800, 800));
    // The whole circle's trace and the start marker, on the Earth.
    const QPoint traced = OnTheCircle(800);
    QVERIFY(AnyPixel(copied, QRect(traced - QPoint(1, 1), QSize(3, 3)), Yellow));
    const QPoint mirrored(800 - traced.x(), 798 - traced.y());
    QVERIFY(AnyPixel(copied, QRect(mirrored - QPoint(1, 1), QSize(3, 3)), Yellow));
    QCOMPARE(QColor(copied.pixel(399, 340)), QColor(White));
    QCOMPARE(copied.pixel(10, 10), Background().pixel(10, 10));
    // The readouts travel with it.
    QCOMPARE(QGuiApplication::clipboard()->image().text("Umlaufdauer"), "1 : 40 : 52");

    // A screen reader hears that it worked; the window and the run's results stay as they were.
    QCOMPARE(Announcements(*window), QStringList({"Bild kopiert"}));
    QCOMPARE(window->Edit4->text(), "1 : 40 : 52");
    QCOMPARE(window->PaintBox1->Snapshot().convertToFormat(QImage::Format_RGB32), copied);
}

void TestOrbitPicture::copiedWithoutTheInfoBox()
{
    const auto window = OpenWindow();
    window->Button2Click();
    QVERIFY(window->Panel5->isVisible());
    // The 5,000 km circle leaves the box's place only at its bottom.
    window->Edit2->setText("5000");
    FlyOnceRound(*window);
    QCOMPARE(window->Edit4->text(), "3 : 21 : 18");
    window->Pictures->CopyAction->trigger();

    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(copied.size(), QSize(800, 800));
    // Where the open box lies over the area (at 24, 24 in the window, 769 x 457; the area at 8, 8),
    // the picture shows the Earth alone, pixel for pixel.
    const QRect underBox(16, 16, 769, 457);
    const QImage background = Background();
    QCOMPARE(copied.copy(underBox), background.copy(underBox));
    QVERIFY(AnyPixel(copied, QRect(398, 489, 5, 3), Yellow));
    QVERIFY(window->Panel5->isVisible());
}

void TestOrbitPicture::copiedDuringARun()
{
    const auto window = OpenWindow();
    window->ScrollBar2->setValue(window->ScrollBar2->maximum());
    QImage copied;
    bool runningWhenCopied = false;
    AfterPaints copy(window->PaintBox1, 40, [&] {
        runningWhenCopied = Orbit.Elapsed > 0 && window->Edit4->text().isEmpty();
        window->Pictures->CopyAction->trigger();
        copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    });
    QTest::mouseClick(window->Button1, Qt::LeftButton);

    // The trace so far, and the run went on to its end.
    QVERIFY(runningWhenCopied);
    QCOMPARE(window->Edit4->text(), "1 : 40 : 52");
    const QImage finished = window->PaintBox1->Snapshot().convertToFormat(QImage::Format_RGB32);
    const int soFar = CountPixels(copied, Yellow), whole = CountPixels(finished, Yellow);
    QVERIFY2(soFar > 0 && soFar < whole, qPrintable(QStringLiteral("%1 of %2 trace pixels").arg(soFar).arg(whole)));
    QCOMPARE(Announcements(*window), QStringList({"Umlaufdauer 1 Stunde, 40 Minuten, 52 Sekunden"}));
}

void TestOrbitPicture::suggestedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("errorBox");

    QTest::addRow("0 km") << "0"
                          << "Kreisbahn 0 km.png" << false;
    QTest::addRow("800 km") << "800"
                            << "Kreisbahn 800 km.png" << false;
    QTest::addRow("50,000 km") << "50000"
                               << "Kreisbahn 50000 km.png" << false;
    QTest::addRow("60,000 km, clamped") << "60000"
                                        << "Kreisbahn 50000 km.png" << false;
    QTest::addRow("emptied field") << ""
                                   << "Kreisbahn 0 km.png" << false;
    // Pasted text stays in the field after its error box (the slider takes whole kilometres
    // alone); the orbit is set up from a decimal, and text that is no altitude names no orbit,
    // nor another folder.
    QTest::addRow("pasted, with a decimal comma") << "8,5"
                                                  << "Kreisbahn 8,5 km.png" << true;
    QTest::addRow("pasted, no altitude") << "../../abc"
                                         << "Kreisbahn.png" << true;
}

void TestOrbitPicture::suggestedName()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(bool, errorBox);

    const auto window = OpenWindow();
    {
        ErrorBoxWatcher boxes;
        window->Edit2->setText(typed);
        QCOMPARE(boxes.Texts.size(), errorBox ? 1 : 0);
    }
    QCOMPARE(window->Pictures->SuggestedFileName(), name);
}

void TestOrbitPicture::savedPicture_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("flown");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<QString>("altitude");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("period");

    // The texts as the readouts show them under German settings; worked out from the law, not the program.
    QTest::addRow("0 km, flown once round") << "0" << true << false << "0 km"
                                            << " 7.905 m/s  =  28.460 km/h"
                                            << "1 : 24 : 29";
    QTest::addRow("800 km, flown once round") << "800" << true << false << "800 km"
                                              << " 7.452 m/s  =  26.827 km/h"
                                              << "1 : 40 : 52";
    QTest::addRow("50,000 km, flown once round") << "50000" << true << false << "50000 km"
                                                 << " 2.659 m/s  =  9.572 km/h"
                                                 << "37 : 0 : 22";
    QTest::addRow("800 km, not flown: no period") << "800" << false << false << "800 km"
                                                  << " 7.452 m/s  =  26.827 km/h" << QString();
    QTest::addRow("after Löschen: the altitude alone") << "800" << true << true << "800 km" << QString() << QString();
    // Pasted text that is no altitude stays in the field after its error box: the picture names
    // no altitude, in its title or anywhere else; the speed shown is still the last orbit's.
    QTest::addRow("pasted, no altitude") << "abc" << false << false << QString() << " 7.452 m/s  =  26.827 km/h"
                                         << QString();
}

void TestOrbitPicture::savedPicture()
{
    QFETCH(QString, typed);
    QFETCH(bool, flown);
    QFETCH(bool, cleared);
    QFETCH(QString, altitude);
    QFETCH(QString, speed);
    QFETCH(QString, period);

    const auto window = OpenWindow();
    {
        ErrorBoxWatcher boxes;
        window->Edit2->setText(typed);
        QCOMPARE(boxes.Texts.size(), altitude.isEmpty() ? 1 : 0);
    }
    QCOMPARE(window->Edit2->text(), typed);
    if (flown)
        FlyOnceRound(*window);
    if (cleared)
        window->Button4->click();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString fileName = folder.filePath(window->Pictures->SuggestedFileName());
    window->Pictures->SavePictureTo(fileName);
    QCOMPARE(FilesIn(folder.path()), QStringList({QFileInfo(fileName).fileName()}));
    // A screen reader hears the name it was saved under, quoted as the failures quote names.
    QCOMPARE(Announcements(*window),
             QStringList({QStringLiteral("Bild gespeichert: „%1“").arg(QFileInfo(fileName).fileName())}));

    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray png = file.readAll();
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    QStringList expectedKeys{"Title", "Description"};
    if (!altitude.isEmpty())
        expectedKeys << "Höhe";
    if (!speed.isEmpty())
        expectedKeys << "Geschwindigkeit";
    if (!period.isEmpty())
        expectedKeys << "Umlaufdauer";
    QStringList keys = TextChunkKeywords(png);
    keys.sort();
    expectedKeys.sort();
    QCOMPARE(keys, expectedKeys);

    QImageReader reader(fileName, "png");
    const QImage saved = reader.read().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(saved.size(), QSize(800, 800));
    QCOMPARE(saved.text("Höhe"), altitude);
    QCOMPARE(saved.text("Geschwindigkeit"), speed);
    QCOMPARE(saved.text("Umlaufdauer"), period);
    const QString title = altitude.isEmpty() ? QStringLiteral("Kreisbahn um die Erde")
                                             : QStringLiteral("Kreisbahn in %1 Höhe").arg(altitude);
    QCOMPARE(saved.text("Title"), title);
    const QString description = saved.text("Description");
    QVERIFY2(description.startsWith(title + u'.') && description.contains(speed.trimmed())
                 && description.contains(period),
             qPrintable(description));

    // The picture as the area shows it: the trace where one was flown.
    const QPoint traced = OnTheCircle(typed.toInt());
    QCOMPARE(AnyPixel(saved, QRect(traced - QPoint(1, 1), QSize(3, 3)), Yellow), flown && !cleared);
    QCOMPARE(saved, window->PaintBox1->Snapshot().convertToFormat(QImage::Format_RGB32));
}

void TestOrbitPicture::saveShortcut_data()
{
    QTest::addColumn<QString>("focus");

    QTest::addRow("in the altitude field") << "Edit2";
    QTest::addRow("on Start") << "Button1";
    QTest::addRow("on the speed slider") << "ScrollBar2";
    QTest::addRow("in the period readout") << "Edit4";
}

void TestOrbitPicture::saveShortcut()
{
    QFETCH(QString, focus);

    const auto window = OpenWindow();
    auto *focused = window->findChild<QWidget *>(focus);
    focused->setFocus();
    QCOMPARE(QApplication::focusWidget(), focused);
    const QImage before = window->PaintBox1->Snapshot();
    const QString speed = window->Edit3->text();
    KeyCounter altitudeKeys(window->Edit2);

    // Ctrl+S opens the save dialog, wherever the focus is; cancelled, it changes nothing.
    SaveDialogAnswer cancel;
    QTest::keyClick(focused, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(cancel.Opened);
    QCOMPARE(cancel.Title, "Bild speichern");
    // In the home folder, where the user has no pictures folder.
    QCOMPARE(cancel.Offered, QDir::home().filePath("Kreisbahn 800 km.png"));
    QVERIFY2(cancel.Filters.join(u';').contains("*.png"), qPrintable(cancel.Filters.join(u';')));
    // The altitude field never sees the shortcut as a key.
    QCOMPARE(altitudeKeys.Presses, 0);
    QCOMPARE(window->Edit2->text(), "800");
    QCOMPARE(window->Edit3->text(), speed);
    QCOMPARE(window->PaintBox1->Snapshot(), before);

    // Ctrl+C stays the fields' own: in the speed readout it copies the speed, not the picture.
    QGuiApplication::clipboard()->clear();
    window->Edit3->setFocus();
    window->Edit3->selectAll();
    QTest::keyClick(window->Edit3, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), speed);
    QVERIFY(QGuiApplication::clipboard()->image().isNull());
}

void TestOrbitPicture::saveDialogOffersTheLastFolder()
{
    // Three folders: the program's working folder and two that the user saves into.
    QTemporaryDir working, first, second;
    QVERIFY(working.isValid() && first.isValid() && second.isValid());
    const QString workingBefore = QDir::currentPath();
    QVERIFY(QDir::setCurrent(working.path()));
    const auto restore = qScopeGuard([&] { QDir::setCurrent(workingBefore); });
    const auto window = OpenWindow();
    // Saves through the dialog under that name; returns what the dialog offered.
    const auto save = [&](const QString &fileName) {
        SaveDialogAnswer answer(fileName);
        window->Pictures->SaveAction->trigger();
        return answer.Opened ? answer.Offered : QStringLiteral("(no dialog)");
    };

    QCOMPARE(save(first.filePath("Kreisbahn 800 km.png")), QDir::home().filePath("Kreisbahn 800 km.png"));
    QVERIFY(QFileInfo::exists(first.filePath("Kreisbahn 800 km.png")));
    // Each later save starts where the last one went, under the name of the orbit shown then.
    window->Edit2->setText("400");
    QCOMPARE(save(second.filePath("Kreisbahn 400 km.png")), QDir(first.path()).filePath("Kreisbahn 400 km.png"));
    QVERIFY(QFileInfo::exists(second.filePath("Kreisbahn 400 km.png")));
    QCOMPARE(save(QString()), QDir(second.path()).filePath("Kreisbahn 400 km.png"));
    QCOMPARE(FilesIn(working.path()), QStringList());
}

void TestOrbitPicture::saveDialogKeepsItsFolderAfterAnother()
{
    // A picture saved into one folder, the Messreihe's table into another: the next picture is
    // offered the picture's folder, whatever folder the desktop's dialog saw last.
    QTemporaryDir pictures, tables;
    QVERIFY(pictures.isValid() && tables.isValid());
    const auto window = OpenWindow();
    {
        SaveDialogAnswer answer(pictures.filePath("Kreisbahn 800 km.png"));
        window->Pictures->SaveAction->trigger();
        QVERIFY(answer.Opened);
    }
    QVERIFY(QFileInfo::exists(pictures.filePath("Kreisbahn 800 km.png")));
    window->Button7Click();
    QVERIFY(window->MeasurementsWindow);
    {
        SaveDialogAnswer answer(tables.filePath("Messreihe.csv"));
        QTest::mouseClick(window->MeasurementsWindow->SaveCsvButton, Qt::LeftButton);
        QVERIFY(answer.Opened);
    }
    QVERIFY(QFileInfo::exists(tables.filePath("Messreihe.csv")));
    window->MeasurementsWindow->close();
    QApplication::setActiveWindow(window.get());

    SaveDialogAnswer cancel;
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(cancel.Opened);
    QCOMPARE(cancel.Offered, QDir(pictures.path()).filePath("Kreisbahn 800 km.png"));
}

void TestOrbitPicture::saveDialogDuringARun()
{
    const auto window = OpenWindow();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString fileName = folder.filePath("Kreisbahn 800 km.png");
    SaveDialogAnswer save(fileName);
    window->ScrollBar2->setValue(window->ScrollBar2->maximum());
    AfterPaints press(window->PaintBox1, 40, [&] { QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier); });
    QTest::mouseClick(window->Button1, Qt::LeftButton);

    // The dialog held the run, as an error box does; after it the run went on to its end.
    QVERIFY(save.Opened);
    QVERIFY(save.ElapsedWhenOpened > 0);
    QVERIFY(save.RunHeld);
    QCOMPARE(window->Edit4->text(), "1 : 40 : 52");
    // The picture holds the trace as it stood then: less than the whole circle.
    const QImage picture = QImage(fileName).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), QSize(800, 800));
    const int soFar = CountPixels(picture, Yellow);
    const int whole = CountPixels(window->PaintBox1->Snapshot().convertToFormat(QImage::Format_RGB32), Yellow);
    QVERIFY2(soFar > 0 && soFar < whole, qPrintable(QStringLiteral("%1 of %2 trace pixels").arg(soFar).arg(whole)));
    QVERIFY(QImage(fileName).text("Umlaufdauer").isNull());
}

void TestOrbitPicture::failedSaveDuringARun()
{
    const auto window = OpenWindow();
    ErrorBoxWatcher boxes;
    bool running = false;
    window->ScrollBar2->setValue(window->ScrollBar2->maximum());
    AfterPaints save(window->PaintBox1, 40, [&] {
        running = Orbit.Elapsed > 0;
        window->Pictures->SavePictureTo("/proc/Kreisbahn 800 km.png");
    });
    QTest::mouseClick(window->Button1, Qt::LeftButton);

    // One box, and after it the run went on to its end.
    QVERIFY(running);
    QCOMPARE(boxes.Texts.size(), 1);
    QVERIFY2(boxes.Texts.front().startsWith("Das Bild konnte nicht gespeichert werden: "),
             qPrintable(boxes.Texts.front()));
    QCOMPARE(window->Edit4->text(), "1 : 40 : 52");
}

void TestOrbitPicture::failures_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("reason");

    // WHERE is the file's name inside a fresh folder ("{folder}"); REASON what the box says
    // after "denn", with "{dir}" for the folder that is named.
    QTest::addRow("a folder that does not exist") << "{folder}/fehlt/Kreisbahn 800 km.png"
                                                  << "den Ordner „{folder}/fehlt“ gibt es nicht";
    QTest::addRow("a name inside a file") << "{folder}/Datei/Kreisbahn 800 km.png"
                                          << "„{folder}/Datei“ ist kein Ordner";
    QTest::addRow("a name that is a folder") << "{folder}/Ordner"
                                             << "unter diesem Namen steht schon ein Ordner";
    // No one may make files in /proc, root neither: others are refused the permission, root is
    // told there is no such entry.
    QTest::addRow("a folder where no file can be made")
        << "/proc/Kreisbahn 800 km.png"
        << (RunsAsAdministrator() ? "im Ordner „/proc“ lässt sich keine Datei anlegen"
                                  : "in den Ordner „/proc“ darf nicht geschrieben werden");
    QTest::addRow("a read-only folder") << "{folder}/schreibgeschützt/Kreisbahn 800 km.png"
                                        << "in den Ordner „{folder}/schreibgeschützt“ darf nicht "
                                           "geschrieben werden";
    // The file system refuses the bytes once the file has been begun, as on a full disk.
    QTest::addRow("the write breaks off") << "{folder}/Kreisbahn 800 km.png"
                                          << "die Datei wäre größer, als dort erlaubt ist";
}

void TestOrbitPicture::failures()
{
    QFETCH(QString, where);
    QFETCH(QString, reason);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    {
        QFile file(folder.filePath("Datei"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keine Bilder");
    }
    QVERIFY(QDir(folder.path()).mkdir("Ordner"));
    QVERIFY(QDir(folder.path()).mkdir("schreibgeschützt"));
    QVERIFY(QFile::setPermissions(folder.filePath("schreibgeschützt"), QFile::ReadOwner | QFile::ExeOwner));
    const QString fileName = QString(where).replace("{folder}", folder.path());
    const bool readOnlyRow = QTest::currentDataTag() == QLatin1String("a read-only folder");
    if (readOnlyRow && RunsAsAdministrator())
        QSKIP("root writes into a read-only folder all the same; the other rows fail for root too");
    const bool breakOff = QTest::currentDataTag() == QLatin1String("the write breaks off");
    // An older picture of that name stays as it was.
    if (breakOff) {
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("das alte Bild");
    }
    const QStringList filesBefore = FilesIn(folder.path());

    const auto window = OpenWindow();
    FlyOnceRound(*window);
    const QImage drawing = window->PaintBox1->Snapshot();
    const QStringList readouts{window->Edit2->text(), window->Edit3->text(), window->Edit4->text()};
    {
        ErrorBoxWatcher boxes;
        {
            // Files may grow to 4 KB, and a longer write fails (EFBIG) instead of ending the program.
            std::optional<FileSizeLimit> limit;
            if (breakOff && !limit.emplace(4096).Applies())
                QSKIP("this system limits no file's size");
            window->Pictures->SavePictureTo(fileName);
        }
        QCOMPARE(boxes.Texts, QStringList({QStringLiteral("Das Bild konnte nicht gespeichert werden: „%1“, denn %2.")
                                               .arg(fileName, QString(reason).replace("{folder}", folder.path()))}));
        QVERIFY(boxes.Critical);
    }
    // Nothing is announced as saved.
    QVERIFY2(!Announcements(*window).join(u' ').contains("gespeichert"), qPrintable(Announcements(*window).join(u' ')));
    // Nothing left behind, nothing else changed.
    QCOMPARE(FilesIn(folder.path()), filesBefore);
    QCOMPARE(FilesIn(folder.filePath("Ordner")), QStringList());
    if (breakOff) {
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), "das alte Bild");
    } else if (!fileName.startsWith(folder.path())) {
        QVERIFY(!QFileInfo::exists(fileName));
    }
    QCOMPARE(window->PaintBox1->Snapshot(), drawing);
    QCOMPARE(QStringList({window->Edit2->text(), window->Edit3->text(), window->Edit4->text()}), readouts);
}

int main(int argc, char *argv[])
{
    // A home and a configuration folder of its own: the save dialog starts in the home, and Qt's
    // own dialog (where the desktop offers none) remembers its last folder in the configuration.
    QTemporaryDir home;
    if (!home.isValid() || !QDir(home.path()).mkdir(".config"))
        qFatal("no temporary home folder");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(".config").toLocal8Bit());
    QApplication application(argc, argv);
    TestOrbitPicture test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_orbitpicture.moc"
