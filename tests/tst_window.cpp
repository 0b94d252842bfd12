/*
 * These tests check a window for circular orbits round the Earth, from its controls, colours and
 * keyboard order to single pixels of its drawing area and the way its info and error boxes handle
 * the focus. Tests that need the window open one of their own, so no marks, values or focus carry
 * over from one test to the next. They act through simulated clicks, keys and direct calls, let
 * pending events or FinishClick complete the work, and then read widget properties or grabbed
 * pixels. Data functions supply the rows for the tests of the same name, and the helpers at the
 * top turn widgets and the background picture into comparable images.
 */
#include "FinishClick.h"
#include "WindowFixture.h"

#include "DrawingArea.h"
#include "ErrorBox.h"
#include "OrbitRun.h"
#include "PaintCounter.h"

#include <QAccessible>
#include <QFocusFrame>
#include <QScreen>
#include <QScrollArea>

#include <cfloat>
#include <limits>

namespace {

// The widget is rendered by itself with its children, so the point counts from its own top left
// corner and a sibling lying over it does not show.
QColor PixelOf(QWidget *widget, QPoint point)
{
    return QColor(widget->grab().toImage().pixel(point));
}

// The picture the area must show with no marks on it.
QImage Background()
{
    // The directory macro has to be a quoted literal, since it is joined to the file name at
    // compile time. A picture that fails to load gives a null image, and comparisons with it then
    // fail.
    return QImage(KREISBAHNEN_RESOURCES_DIR "/earth.png").convertToFormat(QImage::Format_RGB32);
}

// Converted to the same format as Background(), because QImage's equality is false for images of
// different formats even where every colour agrees.
QImage AreaOnScreen(DrawingArea *area)
{
    return area->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The window's pixels round a control, where its focus frame is drawn.
QImage PixelsRound(TForm1 *form, QWidget *control)
{
    // Pending focus and layout changes are handled first, so that the grab shows the frame at its
    // present place.
    QCoreApplication::processEvents();
    // The grab is made from the form and not from the control, because the frame reaches beyond
    // the control's own edges. Four pixels are added on each side, so the control's first pixel
    // lies at (4, 4) of the result.
    const QRect place(control->mapTo(form, QPoint(0, 0)), control->size());
    return form->grab(place.adjusted(-4, -4, 4, 4)).toImage().convertToFormat(QImage::Format_RGB32);
}

// Closes each error box with OK once the keyboard acts in it; counts the focus frames drawn
// inside the boxes.
struct FocusInBoxes {
    // Declared before the watcher, whose second function adds to it through the captured this. For
    // the same reason an object of this type must stay where it was made: a copy's watcher would
    // still count into the first one.
    int FramesInside = 0;
    ErrorBoxWatcher Watcher{
        [](QMessageBox *box) { return box->isAncestorOf(QApplication::focusWidget()); },
        [this](QMessageBox *box) { FramesInside += int(box->findChildren<QFocusFrame *>().size()); }};
};

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data runs before its
// namesake and fills the table, and the namesake then runs once for each row, so the two names
// must stay matched.
class TestWindow : public QObject {
    Q_OBJECT

private slots:
    void controls_data();
    void controls();
    void colours_data();
    void colours();
    void window();
    void restoredToDesignedBounds();
    void tabOrder_data();
    void tabOrder();
    void areaFocusFrame();
    void accessibleNames_data();
    void accessibleNames();
    void stackingOrder();
    void pixelMapping_data();
    void pixelMapping();
    void startMarker();
    void tracePoints();
    void pointsOutsideAreDropped();
    void marksSurviveRepaintUntilRefresh();
    void repaintOnlyWherePixelsChange_data();
    void repaintOnlyWherePixelsChange();
    void marksUnderTheInfoBox_data();
    void marksUnderTheInfoBox();
    void creationMarkerNeverShows();
    void infoContent();
    void focusBackOnInfo_data();
    void focusBackOnInfo();
    void infoTextTakesTheFocus();
    void escapeClosesTheInfoBox_data();
    void escapeClosesTheInfoBox();
    void escapeFreeOnceTheBoxIsClosed_data();
    void escapeFreeOnceTheBoxIsClosed();
    void errorBox();
    void focusFrameAfterErrorBox_data();
    void focusFrameAfterErrorBox();
};

// One row for each control, with its place relative to its parent. The settings hold only the
// properties that matter for that control, by their Qt property names.
void TestWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("fontPixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QVariantMap>("settings");

    // The object name also serves as the row's name, so a failure names its control and a single
    // control can be run from the command line.
    const auto row = [](const char *name, const char *kind, const char *parent, QRect geometry, int fontPixels,
                        bool bold, QVariantMap settings = {}) {
        QTest::addRow("%s", name) << name << kind << parent << geometry << fontPixels << bold << settings;
    };
    row("PaintBox1", "DrawingArea", "ClientArea", {8, 8, 800, 800}, 11, false);
    row("Panel1", "QFrame", "ClientArea", {816, 8, 217, 137}, 11, false);
    row("Label1", "QLabel", "Panel1", {16, 28, 78, 16}, 13, true, {{"text", "Höhe in km"}});
    row("ScrollBar1", "QScrollBar", "Panel1", {16, 56, 185, 12}, 11, false,
        {{"minimum", 0}, {"maximum", 50000}, {"value", 800}, {"singleStep", 1}, {"pageStep", 10}});
    // The length limit is given because QLineEdit's own default is 32767 characters and the field
    // is expected to have the largest limit an int can hold.
    row("Edit2", "QLineEdit", "Panel1", {104, 24, 57, 24}, 13, true,
        {{"text", "800"}, {"readOnly", false}, {"frame", true}, {"maxLength", std::numeric_limits<int>::max()}});
    row("Button1", "QPushButton", "Panel1", {56, 96, 105, 25}, 13, true, {{"text", "Start"}});
    row("Panel2", "QFrame", "ClientArea", {816, 160, 217, 185}, 11, false);
    row("Label2", "QLabel", "Panel2", {48, 16, 114, 16}, 13, true, {{"text", "Geschwindigkeit"}});
    row("Label3", "QLabel", "Panel2", {64, 88, 89, 16}, 13, true, {{"text", "Umlaufdauer"}});
    row("Label4", "QLabel", "Panel2", {72, 112, 77, 16}, 13, true, {{"text", "h      m      s"}});
    row("Edit3", "QLineEdit", "Panel2", {16, 40, 185, 22}, 13, true, {{"readOnly", true}});
    row("Edit4", "QLineEdit", "Panel2", {64, 132, 105, 26}, 16, true, {{"text", ""}, {"readOnly", true}});
    row("Panel3", "QFrame", "ClientArea", {816, 472, 217, 137}, 11, false);
    row("Button3", "QPushButton", "Panel3", {56, 96, 105, 25}, 13, true, {{"text", "Ende"}});
    row("Button2", "QPushButton", "Panel3", {56, 56, 105, 25}, 13, true, {{"text", "INFO"}});
    row("Button4", "QPushButton", "Panel3", {56, 16, 105, 25}, 13, true, {{"text", "Löschen"}});
    row("Panel4", "QFrame", "ClientArea", {816, 360, 217, 97}, 11, false);
    row("Label5", "QLabel", "Panel4", {12, 16, 192, 16}, 13, true, {{"text", "Simulationsgeschwindigkeit"}});
    // Sized for the substitute font, whose letters are wider than the original's.
    row("Label6", "QLabel", "Panel4", {16, 56, 44, 13}, 11, false, {{"text", "langsam"}});
    row("Label7", "QLabel", "Panel4", {168, 56, 36, 13}, 11, false, {{"text", "schnell"}});
    row("ScrollBar2", "QScrollBar", "Panel4", {16, 40, 185, 12}, 11, false,
        {{"minimum", 10}, {"maximum", 100}, {"value", 50}, {"singleStep", 1}, {"pageStep", 1}});
    row("Panel6", "QFrame", "ClientArea", {816, 624, 217, 153}, 11, false);
    row("Button7", "QPushButton", "Panel6", {56, 112, 105, 25}, 13, true, {{"text", "Messreihe"}});
    row("Label8", "QLabel", "Panel6", {72, 12, 73, 16}, 13, true, {{"text", "Flugzeit"}});
    row("Edit5", "QLineEdit", "Panel6", {56, 34, 105, 26}, 16, true, {{"text", ""}, {"readOnly", true}});
    // Pause is expected to be disabled in a fresh window, which is also why the tab order below
    // leaves it out.
    row("Button6", "QPushButton", "Panel6", {56, 76, 105, 25}, 13, true, {{"text", "Pause"}, {"enabled", false}});
    // Hidden at first. Its rectangle overlaps that of PaintBox1, and the tests on stacking and on
    // marks under the box rely on this.
    row("Panel5", "QFrame", "ClientArea", {24, 24, 769, 457}, 11, false, {{"visible", false}});
    row("Image2", "QTextEdit", "Panel5", {72, 40, 638, 332}, 13, false,
        {{"readOnly", true}, {"tabChangesFocus", true}});
    row("Button5", "QPushButton", "Panel5", {296, 400, 177, 27}, 13, true, {{"text", "Infobox schließen"}});
}

void TestWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(int, fontPixels);
    QFETCH(bool, bold);
    QFETCH(QVariantMap, settings);

    const auto form = OpenWindow();
    auto *widget = form->findChild<QWidget *>(name);
    QVERIFY(widget);
    // The class name must match exactly, so a control replaced by a subclass with its own Q_OBJECT
    // fails here even though it would still behave as the base class.
    QCOMPARE(widget->metaObject()->className(), kind);
    // Geometry is relative to the parent, so the parent is checked first: the same numbers under
    // another panel would be a different place in the window.
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(widget->font().pixelSize(), fontPixels);
    QCOMPARE(widget->font().bold(), bold);
    QVERIFY(widget->font().family().startsWith("MS Sans Serif"));
    // An unknown property name yields an invalid QVariant, so a misspelt key in the table fails
    // the comparison instead of passing unnoticed.
    for (auto setting = settings.cbegin(); setting != settings.cend(); ++setting)
        QCOMPARE(widget->property(qPrintable(setting.key())), setting.value());
    if (auto *scrollBar = qobject_cast<QScrollBar *>(widget)) {
        QCOMPARE(scrollBar->orientation(), Qt::Horizontal);
        QCOMPARE(scrollBar->focusPolicy(), Qt::StrongFocus);
    }
    // The cast alone is not enough to pick out the panels: QLabel and QTextEdit derive from QFrame
    // too, and their frames are not meant to be raised ones.
    if (auto *frame = qobject_cast<QFrame *>(widget); frame && kind == "QFrame") {
        QCOMPARE(frame->frameShape(), QFrame::Panel);
        QCOMPARE(frame->frameShadow(), QFrame::Raised);
        QCOMPARE(frame->lineWidth(), 1);
    }
}

// The points are in the named widget's own coordinates and are chosen to miss its children and
// text. The window background, for example, is read at row 616, in the gap between Panel3, which
// ends at 609, and Panel6, which begins at 624.
void TestWindow::colours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");

    QTest::addRow("window background") << "ClientArea" << QPoint(1020, 616) << QColor(96, 96, 96);
    QTest::addRow("Panel1") << "Panel1" << QPoint(8, 120) << QColor(75, 75, 75);
    QTest::addRow("Panel2") << "Panel2" << QPoint(8, 170) << QColor(75, 75, 75);
    QTest::addRow("Panel3") << "Panel3" << QPoint(8, 120) << QColor(75, 75, 75);
    QTest::addRow("Panel4") << "Panel4" << QPoint(8, 80) << QColor(75, 75, 75);
    QTest::addRow("Panel6") << "Panel6" << QPoint(8, 140) << QColor(75, 75, 75);
    QTest::addRow("Panel5") << "Panel5" << QPoint(20, 20) << QColor(98, 98, 98);
    // The point is given in Panel1 but lies inside Label1, which covers columns 16 to 93 and rows
    // 28 to 43, so it shows whether the label paints a background of its own.
    QTest::addRow("Label1 takes its panel's colour") << "Panel1" << QPoint(92, 29) << QColor(75, 75, 75);
    QTest::addRow("Edit3 flat border") << "Edit3" << QPoint(0, 10) << QColor(0, 0, 0);
    // Edit3 is 185 by 22 pixels, so (183, 20) is the last pixel inside the border at the lower
    // right. White there means that the border is just one pixel wide.
    QTest::addRow("Edit3 background") << "Edit3" << QPoint(183, 20) << QColor(255, 255, 255);
    QTest::addRow("Edit4 flat border") << "Edit4" << QPoint(50, 0) << QColor(0, 0, 0);
    QTest::addRow("Edit4 background") << "Edit4" << QPoint(50, 13) << QColor(255, 255, 191);
    QTest::addRow("Edit5 flat border") << "Edit5" << QPoint(50, 0) << QColor(0, 0, 0);
    QTest::addRow("Edit5 background") << "Edit5" << QPoint(50, 13) << QColor(255, 255, 191);
    QTest::addRow("Image2 white") << "Image2" << QPoint(5, 325) << QColor(255, 255, 255);
}

void TestWindow::colours()
{
    QFETCH(QString, name);
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);

    const auto form = OpenWindow();
    // The info box starts hidden, and two of the rows read colours from it and from its text.
    form->Panel5->show();
    auto *widget = form->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(PixelOf(widget, point), colour);
}

void TestWindow::window()
{
    const auto form = OpenWindow();
    QCOMPARE(form->windowTitle(), "Kreisbahnen um die Erde ");
    // The minimum is the extent of the controls: the right panels end at 816 + 217 = 1033 and the
    // drawing area at 8 + 800 = 808. Moving or widening a control there means changing this size
    // too.
    QCOMPARE(form->ClientArea->minimumSize(), QSize(1033, 808));
    for (auto *label : form->ClientArea->findChildren<QLabel *>())
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));

    // Smaller than the content: scroll bars; larger: the content grows with the window.
    form->resize(900, 600);
    // The scroll area works out its ranges when the resize is handled, so reading them without
    // this could give the values for the former size.
    QCoreApplication::processEvents();
    QVERIFY(form->FormScrollArea->horizontalScrollBar()->maximum() > 0);
    QVERIFY(form->FormScrollArea->verticalScrollBar()->maximum() > 0);
    form->resize(1400, 1000);
    QCoreApplication::processEvents();
    QCOMPARE(form->FormScrollArea->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(form->FormScrollArea->verticalScrollBar()->maximum(), 0);
    // A range of zero would also be met by content that stayed at its minimum size; the equal
    // sizes show that it really fills the viewport.
    QCOMPARE(form->ClientArea->size(), form->FormScrollArea->viewport()->size());
}

void TestWindow::restoredToDesignedBounds()
{
    // Skipped elsewhere, since the numbers below depend on a screen of known size.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QSKIP("the screens come from offscreen_screens.json, which only the offscreen platform reads");
    const auto form = OpenWindow();
    // A screen with room for the whole window (offscreen_screens.json); on smaller ones it is fitted in.
    QScreen *large = nullptr;
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == QLatin1String("2560x1440"))
            large = screen;
    }
    // A missing screen is a failure and not a skip: on the offscreen platform it means that the
    // test was started without its screen file, and the test would otherwise drop out silently.
    QVERIFY2(large, "no screen 2560x1440: run with offscreen_screens.json");
    form->setScreen(large);
    form->showMaximized();
    // The window state changes asynchronously, so the test polls for it before it goes on to
    // compare sizes.
    QTRY_VERIFY(form->windowHandle()->windowStates() & Qt::WindowMaximized);
    QTRY_COMPARE(form->frameGeometry(), form->screen()->availableGeometry());

    // Back from maximised: the designed place and size, frame included.
    form->showNormal();
    // frameGeometry counts the title bar and borders, geometry does not. The designed bounds are
    // those of the outer frame.
    QTRY_COMPARE(form->frameGeometry(), QRect(168, 254, 1126, 987));
    // Makes sure that the platform draws a frame at all. Without one both sizes would be equal,
    // and the comparison above could not tell the frame from the content.
    QVERIFY(form->geometry().size() != QSize(1126, 987));

    // The user's own size stays through the next maximise and restore.
    form->resize(900, 700);
    QTRY_COMPARE(form->size(), QSize(900, 700));
    form->showMaximized();
    QTRY_VERIFY(form->windowHandle()->windowStates() & Qt::WindowMaximized);
    form->showNormal();
    // The size is read only after the maximised state has gone, as it could otherwise still be
    // that of the maximised window.
    QTRY_VERIFY(!(form->windowHandle()->windowStates() & Qt::WindowMaximized));
    QCoreApplication::processEvents();
    QCOMPARE(form->size(), QSize(900, 700));
}

void TestWindow::tabOrder_data()
{
    // Each list of visited controls begins at ScrollBar1 and ends with it again, so the test also
    // covers the step from the last control back to the first.
    QTest::addColumn<bool>("infoShown");
    QTest::addColumn<QStringList>("visited");

    // The drawing area after the commands, the speed slider and the flight panel (Pause, disabled
    // while no run flies, is left out); the info box's controls last, where it is shown.
    const QStringList commands{"ScrollBar1", "Edit2",   "Button1",    "Edit3", "Edit4",   "Button3",
                               "Button2",    "Button4", "ScrollBar2", "Edit5", "Button7", "PaintBox1"};
    QTest::addRow("info box hidden") << false << commands + QStringList{"ScrollBar1"};
    QTest::addRow("info box shown") << true << commands + QStringList{"Image2", "Button5", "ScrollBar1"};
}

void TestWindow::tabOrder()
{
    QFETCH(bool, infoShown);
    QFETCH(QStringList, visited);

    const auto form = OpenWindow();
    // A widget gets the keyboard focus only in the active window. Without this focusWidget() could
    // be null, and the calls on it below would crash.
    QApplication::setActiveWindow(form.get());
    if (infoShown)
        form->Button2Click();
    // Set after the info box is opened, because opening it moves the focus to the box's text.
    form->ScrollBar1->setFocus();
    QStringList tabbed{QApplication::focusWidget()->objectName()};
    // Bounded by the length of the expected list, so a Tab that gets stuck on one control ends in
    // a failed comparison and not in an endless loop.
    while (tabbed.size() < visited.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        tabbed << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(tabbed, visited);
    // Backwards the same way.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    // The walk ended on ScrollBar1, so one step back has to reach the entry before it: PaintBox1
    // with the box hidden, Button5 with it shown.
    QCOMPARE(QApplication::focusWidget()->objectName(), visited[visited.size() - 2]);
    if (infoShown)
        return;

    // The scroll bars move with the keyboard, the way the keys point.
    QTest::keyClick(form->ScrollBar2, Qt::Key_Right);
    // The slider starts at 50: one step right gives 51, then two steps left give 49.
    QCOMPARE(form->ScrollBar2->value(), 51);
    QTest::keyClick(form->ScrollBar2, Qt::Key_Left);
    QTest::keyClick(form->ScrollBar2, Qt::Key_Left);
    QCOMPARE(form->ScrollBar2->value(), 49);
    QTest::keyClick(form->ScrollBar1, Qt::Key_PageDown);
    // Starts at 800 and adds the page step of 10. Tabbing through all the controls must therefore
    // have left the altitude as it was.
    QCOMPARE(form->ScrollBar1->value(), 810);
    QTest::keyClick(form->ScrollBar1, Qt::Key_Home);
    QCOMPARE(form->ScrollBar1->value(), 0);
}

void TestWindow::areaFocusFrame()
{
    // The same flight without the focus on the drawing area and with it.
    QImage flown;
    {
        // This reference window lives only in this block. It is gone before the second one opens,
        // so the two cannot compete for the focus.
        const auto form = OpenWindow();
        // 100 is the slider's maximum. The second flight below uses the same value, as the
        // pictures can only be compared for equal settings.
        form->ScrollBar2->setValue(100);
        form->Button1Click();
        FinishClick();
        flown = form->PaintBox1->Snapshot();
    }
    const auto form = OpenWindow();
    QApplication::setActiveWindow(form.get());
    // A click leaves the focus where it was: the mouse's use of the area stays as it was.
    form->Button1->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(400, 600));
    QCOMPARE(QApplication::focusWidget(), form->Button1);
    // Button7 comes just before the drawing area in the tab order, so a single Tab reaches it.
    form->Button7->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->Button7, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->PaintBox1);

    // Framed like every control with the focus, round the area's edge.
    const auto *frame = form->findChild<QFocusFrame *>();
    QVERIFY(frame);
    QCOMPARE(frame->widget(), form->PaintBox1);
    QVERIFY(frame->isVisible());
    const QImage round = PixelsRound(form.get(), form->PaintBox1);
    // The image has a margin of four pixels, so the area covers columns 4 to 803. Column 2 here
    // and column 805 below each lie two pixels outside it, on the frame's line.
    QCOMPARE(QColor(round.pixel(2, 400)), QColor(Qt::white));
    QCOMPARE(QColor(round.pixel(round.width() - 3, 400)), QColor(Qt::white));

    // The frame is never painted during the flight, and never part of the picture: every mark
    // is there, also those at the area's edge, and nothing else.
    PaintCounter framePaints(const_cast<QFocusFrame *>(frame));
    form->ScrollBar2->setValue(100);
    form->Button1Click();
    FinishClick();
    // Shows that the flight was set up at the default altitude. A circle of 7,178 km radius takes
    // about 6,052 s, which is 1 h 40 min 52 s.
    QCOMPARE(form->Edit4->text(), "1 : 40 : 52");
    QCOMPARE(framePaints.Paints, 0);
    // The picture must equal the one flown without the focus in every pixel, so a frame drawn into
    // the area or a mark lost to it would both be found.
    QCOMPARE(form->PaintBox1->Snapshot(), flown);
    QCOMPARE(QApplication::focusWidget(), form->PaintBox1);
}

void TestWindow::accessibleNames_data()
{
    // The names are those of the labels that stand beside the fields, which a screen reader could
    // not otherwise connect with them. ScrollBar1 and Edit2 set the same altitude and share one
    // name.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessibleName");

    QTest::addRow("Edit2") << "Edit2"
                           << "Höhe in km";
    QTest::addRow("Edit3") << "Edit3"
                           << "Geschwindigkeit";
    QTest::addRow("Edit4") << "Edit4"
                           << "Umlaufdauer";
    QTest::addRow("Edit5") << "Edit5"
                           << "Flugzeit";
    QTest::addRow("ScrollBar1") << "ScrollBar1"
                                << "Höhe in km";
    QTest::addRow("ScrollBar2") << "ScrollBar2"
                                << "Simulationsgeschwindigkeit";
    QTest::addRow("PaintBox1") << "PaintBox1"
                               << "Umlaufbahn";
    QTest::addRow("Button1") << "Button1"
                             << "Start";
}

void TestWindow::accessibleNames()
{
    QFETCH(QString, name);
    QFETCH(QString, accessibleName);

    const auto form = OpenWindow();
    // The interface belongs to Qt's accessibility cache, so the test must not delete it.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(form->findChild<QWidget *>(name));
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
}

void TestWindow::stackingOrder()
{
    // The info box lies above the drawing area where both overlap.
    const auto form = OpenWindow();
    // childAt passes over hidden widgets, so the box must be shown before the question makes
    // sense.
    form->Panel5->show();
    // The point is six pixels inside the box's corner. The box's children begin further in, with
    // Image2 at column 96 of the client area, so the answer is the panel itself.
    QCOMPARE(form->ClientArea->childAt(30, 30), form->Panel5);
    // The box ends at row 480, so row 700 belongs to the drawing area alone.
    QCOMPARE(form->ClientArea->childAt(400, 700), form->PaintBox1);
}

namespace {

// How far 187,500 m lie from the centre in pixels. With x87's 64-bit long double the scale's
// 8e-6 rounds so that they are exactly one and a half pixels, and the half rounds to even, 2.
// With a 113-bit long double (the browser's) they stay a hair under the half and round to 1: a
// point on a half pixel's edge lands one pixel nearer the centre, which no flight shows.
constexpr qint64 OneAndAHalfRounded = LDBL_MANT_DIG == 64 ? 2 : 1;

} // namespace

void TestWindow::pixelMapping_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<qint64>("column");
    QTest::addColumn<qint64>("row");

    // The Earth's centre lies at column 400, row 399, and one pixel stands for 125,000 m. Rows
    // grow downwards while y grows upwards, so a positive y gives a smaller row.
    QTest::addRow("centre") << 0.0 << 0.0 << qint64(400) << qint64(399);
    // 7,178,000 m times 8e-6 is 57.424, rounded to 57, and 399 - 57 = 342.
    QTest::addRow("800 km start point") << 0.0 << 7178000.0 << qint64(400) << qint64(342);
    QTest::addRow("half a pixel rounds to even 0") << 62500.0 << 62500.0 << qint64(400) << qint64(399);
    QTest::addRow("one and a half rounds to even 2")
        << 187500.0 << -187500.0 << qint64(400 + OneAndAHalfRounded) << qint64(399 + OneAndAHalfRounded);
    // Minus a half also goes to 0. Rounding halves away from zero would give column 399 and row
    // 400 instead.
    QTest::addRow("negative half rounds to even 0") << -62500.0 << -62500.0 << qint64(400) << qint64(399);
    // 1e300 m would be some 8e294 pixels, far beyond qint64, so the distance is held at 1e15
    // pixels with its sign kept. A double still holds 1e15 + 400 exactly, so the expected values
    // lose nothing in the conversion.
    QTest::addRow("far off stays far off") << 1e300 << -1e300 << qint64(400 + 1e15) << qint64(399 + 1e15);
}

void TestWindow::pixelMapping()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(qint64, column);
    QFETCH(qint64, row);
    QCOMPARE(MetresToPixelX(x), column);
    QCOMPARE(MetresToPixelY(y), row);
}

void TestWindow::startMarker()
{
    const auto form = OpenWindow();
    // Setting the altitude up again, now that the window shows, draws the marker.
    WriteText(form->Edit2, "0800");
    // The marker is four by four pixels with its corners left out, from (398, 340) to (401, 343).
    // The start point's own pixel, (400, 342), is the lower right one of the four inside.
    const QImage shown = AreaOnScreen(form->PaintBox1);
    const QImage background = Background();
    const QColor white(255, 255, 255), grey(96, 96, 96);
    for (const QPoint ring : {QPoint(399, 340), QPoint(400, 340), QPoint(398, 341), QPoint(401, 341), QPoint(398, 342),
                              QPoint(401, 342), QPoint(399, 343), QPoint(400, 343)})
        QCOMPARE(QColor(shown.pixel(ring)), white);
    for (const QPoint inside : {QPoint(399, 341), QPoint(400, 341), QPoint(399, 342), QPoint(400, 342)})
        QCOMPARE(QColor(shown.pixel(inside)), grey);
    // The corners must show the picture behind the marker, which is compared pixel by pixel since
    // it has no single colour there.
    for (const QPoint corner : {QPoint(398, 340), QPoint(401, 340), QPoint(398, 343), QPoint(401, 343)})
        QCOMPARE(shown.pixel(corner), background.pixel(corner));
}

void TestWindow::tracePoints()
{
    const auto form = OpenWindow();
    form->PaintBox1->PlotTracePoint(-7178000.0, 0.0);
    form->PaintBox1->PlotTracePoint(187500.0, -187500.0);
    QCoreApplication::processEvents();
    const QImage shown = AreaOnScreen(form->PaintBox1);
    // 400 - 57 = 343: the point lies to the left of the centre and on its row.
    QCOMPARE(QColor(shown.pixel(343, 399)), QColor(255, 255, 0));
    const QPoint halves(int(400 + OneAndAHalfRounded), int(399 + OneAndAHalfRounded));
    QCOMPARE(QColor(shown.pixel(halves)), QColor(255, 255, 0));
    // This pixel lies right beside the second point, whichever way the half was rounded. It must
    // keep the background, so a point covers one pixel and no more.
    QCOMPARE(QColor(shown.pixel(401, 401)), QColor(Background().pixel(401, 401)));
}

void TestWindow::pointsOutsideAreDropped()
{
    const auto form = OpenWindow();
    // 50,000 km: the start point lies above the area, and so does its marker.
    form->ScrollBar1->setValue(50000);
    // Each point falls outside rows and columns 0 to 799: 56,378,000 m is 451 pixels and gives row
    // -52, 6e7 m is 480 pixels and gives columns -80 and 880 or row 879. The last one has the
    // distance held at 1e15, which must not wrap back into the area when it is narrowed.
    for (const auto &[x, y] : {std::pair{0.0, 56378000.0}, {-6e7, 0.0}, {6e7, 0.0}, {0.0, -6e7}, {1e300, 1e300}})
        form->PaintBox1->PlotTracePoint(x, y);
    QCoreApplication::processEvents();
    // The whole picture is compared, so a point drawn at the nearest edge instead of being dropped
    // would be found as well.
    QCOMPARE(AreaOnScreen(form->PaintBox1), Background());
}

void TestWindow::marksSurviveRepaintUntilRefresh()
{
    const auto form = OpenWindow();
    WriteText(form->Edit2, "0800");
    form->PaintBox1->PlotTracePoint(-7178000.0, 0.0);
    // The forced repaint and the box shown and hidden over the area each make it paint anew. The
    // marks must come back from what the area keeps, as nothing plots them again.
    form->PaintBox1->repaint();
    form->Panel5->show();
    form->Panel5->hide();
    QImage shown = AreaOnScreen(form->PaintBox1);
    QCOMPARE(QColor(shown.pixel(343, 399)), QColor(255, 255, 0));
    QCOMPARE(QColor(shown.pixel(399, 340)), QColor(255, 255, 255));

    // Clears the trace and the start marker alike and leaves the bare picture.
    form->PaintBox1->RefreshArea();
    QCOMPARE(AreaOnScreen(form->PaintBox1), Background());
}

void TestWindow::repaintOnlyWherePixelsChange_data()
{
    QTest::addColumn<QList<QPointF>>("earlier");
    QTest::addColumn<QPointF>("step");
    QTest::addColumn<int>("paints");

    // In metres; the start marker of 800 km is drawn first, its grey inside at (399..400, 341..342).
    const QPointF left(-7178000.0, 0.0);
    QTest::addRow("a new pixel") << QList<QPointF>{left} << QPointF(187500.0, -187500.0) << 1;
    QTest::addRow("the same place again") << QList<QPointF>{left} << left << 0;
    // 50,000 m are 0.4 of a pixel, which rounds to 0, so the point stays at (343, 399), already
    // yellow.
    QTest::addRow("a little further, the same pixel") << QList<QPointF>{left} << QPointF(-7178000.0, 50000.0) << 0;
    // The point falls on (400, 342), inside the marker. There is a mark there already, but a grey
    // one, so the pixel changes and a paint is due.
    QTest::addRow("onto the start marker") << QList<QPointF>{} << QPointF(0.0, 7178000.0) << 1;
}

void TestWindow::repaintOnlyWherePixelsChange()
{
    QFETCH(QList<QPointF>, earlier);
    QFETCH(QPointF, step);
    QFETCH(int, paints);

    const auto form = OpenWindow();
    WriteText(form->Edit2, "0800");
    for (const QPointF &point : earlier)
        form->PaintBox1->PlotTracePoint(point.x(), point.y());
    // Paints still pending from the marker and the earlier points are carried out before the
    // counter exists, so that it sees only those of the step.
    QCoreApplication::processEvents();

    const PaintCounter counter(form->PaintBox1);
    form->PaintBox1->PlotTracePoint(step.x(), step.y());
    QCoreApplication::processEvents();
    // Compared before the area is grabbed below, since grabbing renders the area and is a paint as
    // well.
    QCOMPARE(counter.Paints, paints);
    // The narrowing to int is harmless for these rows, whose points all lie within the area.
    const QPoint pixel(int(MetresToPixelX(step.x())), int(MetresToPixelY(step.y())));
    QCOMPARE(QColor(AreaOnScreen(form->PaintBox1).pixel(pixel)), QColor(255, 255, 0));
}

void TestWindow::marksUnderTheInfoBox_data()
{
    QTest::addColumn<bool>("closedDuringRun");

    QTest::addRow("box shown for the whole run") << false;
    QTest::addRow("box closed after the first step") << true;
}

void TestWindow::marksUnderTheInfoBox()
{
    QFETCH(bool, closedDuringRun);

    // At 5,000 km (91 pixels) the circle leaves the box's part of the area only at the bottom.
    const auto form = OpenWindow();
    form->ScrollBar1->setValue(5000);
    form->ScrollBar2->setValue(100);
    // The box is open before the flight begins, so the start marker falls under it in both rows.
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    if (closedDuringRun)
        PostClick(form->Button5);
    // In the second row the click that closes the box is already waiting when the flight starts,
    // so it takes effect while the flight is under way.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    FinishClick();
    // The flight ran at the altitude set above: a circle of 11,378 km radius takes about 12,078 s,
    // which is 3 h 21 min 18 s.
    QCOMPARE(form->Edit4->text(), "3 : 21 : 18");
    QTest::mouseClick(form->Button5, Qt::LeftButton);
    QVERIFY(form->Panel5->isHidden());

    // The box's geometry is relative to the client area. Taking off the drawing area's position
    // (8, 8) turns its corner (24, 24) into (16, 16) in the area's own pixels.
    const QRect underBox = form->Panel5->geometry().translated(-form->PaintBox1->pos());
    QCOMPARE(underBox, QRect(16, 16, 769, 457));
    const QImage marks = form->PaintBox1->Marks();
    const QImage shown = AreaOnScreen(form->PaintBox1);
    const QImage background = Background();
    const QColor yellow(255, 255, 0);
    // Outside the box the trace is there; the start marker and the top of the circle lay under it.
    QCOMPARE(QColor(shown.pixel(400, 399 + 91)), yellow);
    // Right below the box's lower edge as well: the part left out is the box's, to the pixel.
    int yellowJustBelow = 0;
    // The box's last row is 472, so row 473 is read, 74 pixels below the centre. A circle of
    // radius 91 crosses it about 53 pixels to either side, near columns 347 and 453. The whole row
    // is searched, so the exact columns do not matter.
    for (int column = underBox.left(); column <= underBox.right(); ++column)
        yellowJustBelow += QColor(shown.pixel(column, underBox.bottom() + 1)) == yellow;
    QVERIFY2(yellowJustBelow > 0, "no trace in the row just below the box");
    // The top of the circle is at row 308. The marker's ring reaches two rows above its start
    // point, which gives row 306 and, as with the marker at 800 km, column 399.
    const QPoint top(400, 399 - 91), markerRing(399, 399 - 91 - 2);
    // Holds for both rows of the table: the marker was drawn while the box was still open, and
    // closing the box does not bring it back.
    QCOMPARE(QColor(shown.pixel(markerRing)), QColor(background.pixel(markerRing)));
    if (closedDuringRun) {
        // Drawn once the box was gone.
        QCOMPARE(QColor(shown.pixel(top)), yellow);
        return;
    }
    // With the box open for the whole flight, the part it covered shows the bare picture once it
    // is closed.
    QCOMPARE(shown.copy(underBox), background.copy(underBox));
    // Looks at the layer of marks itself, where a pixel without a mark is fully transparent.
    // right() and bottom() name the last column and row inside, hence the comparisons with <=.
    for (int row = underBox.top(); row <= underBox.bottom(); ++row)
        for (int column = underBox.left(); column <= underBox.right(); ++column)
            QVERIFY2(qAlpha(marks.pixel(column, row)) == 0,
                     qPrintable(QString("mark kept at %1, %2").arg(column).arg(row)));
}

void TestWindow::creationMarkerNeverShows()
{
    const auto form = OpenWindow();
    // The altitude of 800 km is already set in a fresh window, yet its marker must not be on the
    // picture until the altitude is set again, as startMarker() does.
    QCOMPARE(AreaOnScreen(form->PaintBox1), Background());
}

void TestWindow::infoContent()
{
    const auto form = OpenWindow();
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    const QString text = form->Image2->toPlainText();
    // The parts are matched character by character, umlauts and dashes included: LEO is followed
    // by a plain hyphen, GEO by a space and a longer dash. They are decoded as UTF-8, so this
    // source must be saved in that encoding.
    for (const char *part : {"Kreisförmige Umlaufbahnen um die Erde",
                             "Hinweis:", "Die Rotationsdauer der Erde um ihre Achse beträgt 23h 56m 4s.",
                             "Das ist auch die Umlaufdauer eines geostationären Satelliten.", "LEO- Low Earth Orbit",
                             "GEO – Geostationary Orbit"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), part);
}

void TestWindow::focusBackOnInfo_data()
{
    QTest::addColumn<int>("key"); // 0: a mouse click

    QTest::addRow("mouse") << 0;
    QTest::addRow("Space") << int(Qt::Key_Space);
    QTest::addRow("Return") << int(Qt::Key_Return);
    QTest::addRow("keypad Enter") << int(Qt::Key_Enter);
}

void TestWindow::focusBackOnInfo()
{
    QFETCH(int, key);

    const auto form = OpenWindow();
    QApplication::setActiveWindow(form.get());
    form->Button2->setFocus(Qt::TabFocusReason);
    // Opened with the keyboard here, so the box is known to take the focus without a mouse click
    // too.
    QTest::keyClick(form->Button2, Qt::Key_Space);
    QVERIFY(form->Panel5->isVisible());
    // As in a dialog: the focus on the box's text, and Tab on to its button.
    QCOMPARE(QApplication::focusWidget(), form->Image2);
    QTest::keyClick(form->Image2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->Button5);

    // The keypad's Enter arrives with the keypad modifier, as from a real keyboard. Return and
    // Enter are separate key codes in Qt, and each must work the button by itself.
    if (key == 0)
        QTest::mouseClick(form->Button5, Qt::LeftButton);
    else
        QTest::keyClick(form->Button5, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

    QVERIFY(form->Panel5->isHidden());
    // Hiding the focused button makes Qt hand the focus on to some other control, so this holds
    // only if the window gives it back to the INFO button itself.
    QCOMPARE(QApplication::focusWidget(), form->Button2);
    // The focus frame went with it.
    const auto *frame = form->findChild<QFocusFrame *>();
    QVERIFY(frame);
    QCOMPARE(frame->widget(), form->Button2);
    QVERIFY(frame->isVisible());
    // The next arrow key leaves the altitude alone.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    // Had the focus landed on ScrollBar1, the arrow key would have made this 801.
    QCOMPARE(form->ScrollBar1->value(), 800);
}

void TestWindow::infoTextTakesTheFocus()
{
    const auto form = OpenWindow();
    QApplication::setActiveWindow(form.get());
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), form->Image2);
    QVERIFY(form->Image2->isReadOnly());
    // The arrow keys walk the text from its first line on and change nothing in it.
    QCOMPARE(form->Image2->textCursor().position(), 0);
    const QString text = form->Image2->toPlainText();
    QTest::keyClick(form->Image2, Qt::Key_Down);
    QTest::keyClick(form->Image2, Qt::Key_Down);
    QVERIFY(form->Image2->textCursor().position() > 0);
    QTest::keyClick(form->Image2, Qt::Key_X);
    QCOMPARE(form->Image2->toPlainText(), text);
    // Opened again, it reads from the start again.
    form->Button5Click();
    form->Button2Click();
    // The cursor had been moved down before the box was closed, so 0 here means that opening the
    // box resets it.
    QCOMPARE(form->Image2->textCursor().position(), 0);

    // The box looks as it did as a picture: the text fills it without a scroll bar or a frame.
    QVERIFY(!form->Image2->verticalScrollBar()->isVisible());
    QCOMPARE(form->Image2->frameShape(), QFrame::NoFrame);
    QCOMPARE(form->Image2->document()->documentMargin(), 0);
}

// The focus is put both on controls inside the box and on ones outside it, since Escape must close
// the box from either. The last two rows check that the key has no effect when no box is open.
void TestWindow::escapeClosesTheInfoBox_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("infoShown");

    QTest::addRow("in the info text") << "Image2" << true;
    QTest::addRow("on Infobox schließen") << "Button5" << true;
    QTest::addRow("in the altitude field") << "Edit2" << true;
    QTest::addRow("on the altitude slider") << "ScrollBar1" << true;
    QTest::addRow("on Start") << "Button1" << true;
    QTest::addRow("on the drawing area") << "PaintBox1" << true;
    QTest::addRow("box hidden, in the altitude field") << "Edit2" << false;
    QTest::addRow("box hidden, on the drawing area") << "PaintBox1" << false;
}

void TestWindow::escapeClosesTheInfoBox()
{
    QFETCH(QString, focus);
    QFETCH(bool, infoShown);

    const auto form = OpenWindow();
    QApplication::setActiveWindow(form.get());
    if (infoShown)
        form->Button2Click();
    auto *focused = form->findChild<QWidget *>(focus);
    // Opening the box has put the focus on its text, so the row's own control gets it only
    // afterwards.
    focused->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), focused);
    // Kept to compare after the key, together with the altitude: Escape must not count as an entry
    // in the field.
    const QString speed = form->Edit3->text();

    QTest::keyClick(focused, Qt::Key_Escape);

    // Also true for the rows where the box was never opened, so it is the focus below that tells
    // the two cases apart.
    QVERIFY(form->Panel5->isHidden());
    // Closed as "Infobox schließen" closes it; with no box shown, Escape does nothing.
    QCOMPARE(QApplication::focusWidget(), infoShown ? form->Button2 : focused);
    QCOMPARE(form->Edit2->text(), "800");
    QCOMPARE(form->ScrollBar1->value(), 800);
    QCOMPARE(form->Edit3->text(), speed);
}

void TestWindow::escapeFreeOnceTheBoxIsClosed_data()
{
    QTest::addColumn<bool>("closedByEscape");
    QTest::addColumn<QString>("focus");

    QTest::addRow("closed by its button, Escape in the altitude field") << false << "Edit2";
    QTest::addRow("closed by its button, Escape on the step slider") << false << "ScrollBar2";
    QTest::addRow("closed by Escape, Escape in the altitude field") << true << "Edit2";
    QTest::addRow("closed by Escape, Escape on the step slider") << true << "ScrollBar2";
}

void TestWindow::escapeFreeOnceTheBoxIsClosed()
{
    QFETCH(bool, closedByEscape);
    QFETCH(QString, focus);

    const auto form = OpenWindow();
    QApplication::setActiveWindow(form.get());
    form->Button2Click();
    // Both ways of closing are tried, since each has to end the box's claim on the Escape key.
    if (closedByEscape)
        QTest::keyClick(form->Image2, Qt::Key_Escape);
    else
        QTest::mouseClick(form->Button5, Qt::LeftButton);
    QVERIFY(form->Panel5->isHidden());
    // Closing has put the focus on the INFO button, so it is moved to the row's control before the
    // second Escape.
    auto *focused = form->findChild<QWidget *>(focus);
    focused->setFocus(Qt::TabFocusReason);
    const int step = form->ScrollBar2->value();

    // With the box gone, Escape is the control's own again: the focus stays where it is.
    QTest::keyClick(focused, Qt::Key_Escape);

    // If Escape still ran the closing of the box, the focus would jump to the INFO button here.
    QCOMPARE(QApplication::focusWidget(), focused);
    QVERIFY(form->Panel5->isHidden());
    QCOMPARE(form->Edit2->text(), "800");
    QCOMPARE(form->ScrollBar2->value(), step);
    // Opened again, the box closes by Escape as the first time.
    form->Button2Click();
    // The key must work again after a full round of opening and closing, not only the first time.
    QTest::keyClick(form->Image2, Qt::Key_Escape);
    QVERIFY(form->Panel5->isHidden());
    QCOMPARE(QApplication::focusWidget(), form->Button2);
}

void TestWindow::errorBox()
{
    const auto form = OpenWindow();
    ErrorBoxWatcher boxes;
    ShowErrorBox(form.get(), "Gleitkommaüberlauf");
    FinishClick();
    ShowErrorBox(form.get(), "Schon mit Punkt.");
    FinishClick();
    // A message without a full stop gets one, and a message that ends with one is left as it is.
    QCOMPARE(boxes.Texts, QStringList({"Gleitkommaüberlauf.", "Schon mit Punkt."}));
    // The caption is the application's name, which Qt takes from the executable when none is set;
    // here that is the test program.
    QCOMPARE(boxes.Captions, QStringList({"tst_window", "tst_window"}));
    QVERIFY(boxes.Critical);
}

void TestWindow::focusFrameAfterErrorBox_data()
{
    QTest::addColumn<bool>("startPressed");

    // The focus goes into the box and comes back to the control that had it.
    QTest::addRow("a pasted word, then Tab onto Start") << false;
    QTest::addRow("Start pressed on a pasted word, then back onto Start") << true;
}

void TestWindow::focusFrameAfterErrorBox()
{
    QFETCH(bool, startPressed);

    const auto form = OpenWindow();
    QApplication::setActiveWindow(form.get());
    // The frame as Tab onto Start shows it before any box.
    form->Edit2->setFocus();
    // Start is reached by Tab and not by setFocus(), so that the reference picture comes from the
    // same kind of focus change as the one compared at the end.
    QTest::keyClick(form->Edit2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->Button1);
    const QImage framed = PixelsRound(form.get(), form->Button1);
    QTest::keyClick(form->Button1, Qt::Key_Backtab);
    // The pixels must differ once the focus has left. Otherwise the comparison at the end would
    // pass even with no frame drawn.
    QVERIFY(PixelsRound(form.get(), form->Button1) != framed);

    FocusInBoxes boxes;
    // The offscreen platform, unlike a window manager, gives the window no focus back after a box.
    const auto windowManagerRefocuses = [&] { QApplication::setActiveWindow(form.get()); };
    // The pasted word is no number and brings up the first box, which the watcher closes while
    // FinishClick waits.
    PasteInto(form->Edit2, "abc");
    FinishClick();
    QCOMPARE(boxes.Watcher.Texts.size(), 1);
    windowManagerRefocuses();
    // The box must give the focus back to the field it came from, or the Tab that follows would
    // start from the wrong control.
    QCOMPARE(QApplication::focusWidget(), form->Edit2);
    QTest::keyClick(form->Edit2, Qt::Key_Tab);
    if (startPressed) {
        // The field still holds the word, so pressing Start brings up a second box, this time with
        // the focus on the button.
        QTest::keyClick(form->Button1, Qt::Key_Space);
        FinishClick();
        QCOMPARE(boxes.Watcher.Texts.size(), 2);
        windowManagerRefocuses();
        QCOMPARE(QApplication::focusWidget(), form->Button1);
        // Steps off the button and back onto it, so that here too the frame is drawn afresh by a
        // focus change from the keyboard.
        QTest::keyClick(form->Button1, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    }

    QCOMPARE(QApplication::focusWidget(), form->Button1);
    // Compared pixel by pixel with the picture taken before any box, which covers the frame's
    // place and look as well as the button inside it.
    QVERIFY2(PixelsRound(form.get(), form->Button1) == framed, "Start is not framed as it was before the box");
    QCOMPARE(boxes.FramesInside, 0);
}

// Supplies main() with a QApplication, which widgets need. The test class is declared in this
// source and not in a header, so the moc output has to be included after it for the class to link.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
