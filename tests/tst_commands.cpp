/*
 * Drives the main window through its controls, by mouse, keys, clipboard, drops and input method,
 * and checks what the readouts, the trace and the global Orbit hold afterwards. Each test opens a
 * window of its own, but Orbit is shared, so a test reads it right after its own action. A click
 * on Button1 returns only when the flight is over; tests that disturb a flight therefore queue
 * their event or timer beforehand, and the flight handles it between its steps. Tests with a _data
 * partner run once for each row, and the error box is watched by an object created before the
 * input that may raise it.
 */
#include "Announcements.h"
#include "WindowFixture.h"

#include "FakeRunClock.h"
#include "Kepler.h"
#include "OrbitRun.h"

#include <QAccessible>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>

#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>

// How a character reaches the altitude field.
enum class Route { Key, Commit, Drop };
Q_DECLARE_METATYPE(Route)

namespace {

// The texts that depend on the regional settings the test runs under.
struct RegionalTexts {
    // What Edit3 shows at 800 km. The separator between thousands follows the locale, the spacing
    // and the units do not.
    QString speed800;
    // Twelve and a half with the locale's own decimal separator, so that it reads as a number but
    // not as a whole one; pastedText relies on that difference.
    QString decimalText;
    // The altitude field's context menu, from Qt's own translations, without the shortcuts that
    // Qt writes beside the entries: the field's key filter refuses every one of them.
    QStringList editMenu;
    // The entry as the menu writes it, ampersand included, because Choose compares the whole text.
    QString selectAll;
    QString paste;
};

// Only the start of LANG counts, so de_DE.UTF-8 takes the German branch. With LANG unset or in
// another language qFatal ends the program, which is why no value is returned after it.
RegionalTexts ExpectedForLocale()
{
    const QByteArray lang = qgetenv("LANG");
    if (lang.startsWith("de"))
        return {" 7.452 m/s  =  26.827 km/h",
                "12,5",
                {"&Rückgängig", "Wieder&herstellen", "&Ausschneiden", "&Kopieren", "Einf&ügen", "Löschen",
                 "Alles auswählen"},
                "Alles auswählen",
                "Einf&ügen"};
    if (lang.startsWith("en"))
        return {" 7,452 m/s  =  26,827 km/h",
                "12.5",
                {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"},
                "Select All",
                "&Paste"};
    qFatal("run this test with LANG set to a German or an English locale");
}

// Types into Edit2 with real key events: '^' is Home, '$' End, '<' Backspace, digits type themselves.
void TypeKeys(QLineEdit *edit, const QString &keys)
{
    // Each key is delivered before the next one is sent, so the caret and text left by one key are
    // what the next one meets. A character outside Latin-1 would become 0 in toLatin1, so the
    // strings have to stay within Latin-1.
    for (const QChar key : keys) {
        if (key == u'^')
            QTest::keyClick(edit, Qt::Key_Home);
        else if (key == u'$')
            QTest::keyClick(edit, Qt::Key_End);
        else if (key == u'<')
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClick(edit, key.toLatin1());
    }
}

// The error box's sentence about a pasted text, the text quoted as it was shown.
QString Rejected(const QString &quoted, const QString &what)
{
    // The sentence is German whatever LANG says; only the numbers and the menu texts in
    // RegionalTexts vary.
    return "'" + quoted + "' ist kein gültiger " + what + ".";
}

// The same for a text that could turn the sentence round: marked left to right, the quoted text
// a directional isolate.
QString RejectedIsolated(const QString &quoted, const QString &what)
{
    // The order of the marks counts: U+2068 and U+2069 enclose the quoted text inside the
    // apostrophes, while U+200E goes in front of the whole sentence. The caller passes the text
    // with its own isolates already balanced.
    return Rejected(QChar(0x2068) + quoted + QChar(0x2069), what).prepend(QChar(0x200E));
}

// Opens the field's context menu as a right click does and returns it, as the user sees it.
QMenu *OpenContextMenu(QLineEdit *edit)
{
    // The event needs the same point twice, relative to the field and on the screen. sendEvent
    // returns after the field has handled it, so the popup can be asked for at once; the result is
    // null if no popup opened or if it is not a QMenu.
    const QPoint at = edit->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
    QCoreApplication::sendEvent(edit, &event);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Chooses the menu's entry with that text by a click on it; false where there is none.
bool Choose(QMenu *menu, const QString &text)
{
    // A null menu counts as an empty list and gives false, so a menu that failed to open shows up
    // in the caller's QVERIFY. After the click the function returns at once and touches neither
    // the menu nor its actions again, since the click closes the menu.
    for (QAction *action : menu ? menu->actions() : QList<QAction *>()) {
        if (action->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return true;
        }
    }
    return false;
}

// A pixel counts as a mark as soon as it is not fully transparent, whatever its colour. An image
// without pixels passes as well, as neither loop runs.
bool HasNoMarks(const QImage &marks)
{
    for (int row = 0; row < marks.height(); ++row)
        for (int column = 0; column < marks.width(); ++column)
            if (qAlpha(marks.pixel(column, row)) != 0)
                return false;
    return true;
}

} // namespace

class TestCommands : public QObject {
    Q_OBJECT

private slots:
    void init();
    void startUp();
    void contextMenuInUserLanguage();
    void pasteByMenu_data();
    void pasteByMenu();
    void startRun_data();
    void startRun();
    void altitudeChains_data();
    void altitudeChains();
    void pastedText_data();
    void pastedText();
    void keyFilter_data();
    void keyFilter();
    void enterPressesButton_data();
    void enterPressesButton();
    void heldEnterPressesOnce();
    void enterInAltitudeFieldPressesNothing();
    void keysThatScroll_data();
    void keysThatScroll();
    void clearWhileIdle();
    void infoBox();
    void stopDuringRun_data();
    void stopDuringRun();
    void endDuringRun();
    void windowClosedDuringRun();
    void altitudeChangeDuringRun();
    void speedChangeDuringRun();
    void nestedStart_data();
    void nestedStart();
    void pacedFlightSameFigures_data();
    void pacedFlightSameFigures();
    void errorDuringRunKeepsRunning();
};

// QtTest calls init before every test function and every data row. The pattern has to be set here
// each time because QtTest drops it when a test function ends.
void TestCommands::init()
{
    // A mark off the area is clipped before it is drawn; QImage would only warn about it.
    QTest::failOnWarning(QRegularExpression("QImage::setPixel: coordinate .* out of range"));
}

void TestCommands::startUp()
{
    const auto window = OpenWindow();
    QCOMPARE(window->Edit3->text(), ExpectedForLocale().speed800);
    QCOMPARE(window->Edit4->text(), QString());
    QCOMPARE(window->Edit2->text(), "800");
    QCOMPARE(window->ScrollBar1->value(), 800);
    QCOMPARE(window->ScrollBar2->value(), 50);
    QVERIFY(window->Panel5->isHidden());
    // Orbit counts in metres while the field and the scroll bar count in kilometres, hence the
    // factor of 1000 in this and the later comparisons.
    QCOMPARE(Orbit.Altitude, 800000.0);
}

void TestCommands::contextMenuInUserLanguage()
{
    const auto window = OpenWindow();
    QMenu *menu = OpenContextMenu(window->Edit2);
    QVERIFY(menu);
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        texts << action->text();
        // An entry that still had a shortcut would promise a key that the field refuses.
        QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
    }
    // Closed before the comparison: a failing QCOMPARE leaves the function at once and would leave
    // the popup open for the next test.
    menu->close();
    QCOMPARE(texts, ExpectedForLocale().editMenu);
}

void TestCommands::pasteByMenu_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("altitudeKm");

    QTest::addRow("digits") << "900"
                            << ""
                            << "900" << 900 << 900.0;
    // The refused text stays in the field, while the bar and the orbit keep the 800 km from
    // before.
    QTest::addRow("letters") << "abc" << Rejected("abc", "Gleitkommawert") << "abc" << 800 << 800.0;
    QTest::addRow("above 50000") << "60000"
                                 << ""
                                 << "50000" << 50000 << 50000.0;
}

void TestCommands::pasteByMenu()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, error);
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(double, altitudeKm);

    const auto window = OpenWindow();
    QApplication::setActiveWindow(window.get());
    // Filled before the menu opens, since Qt disables the paste entry when the clipboard has no
    // text.
    QGuiApplication::clipboard()->setText(clipboard);
    ErrorBoxWatcher boxes;
    // Gives the period field something to lose; without it an empty field at the end would not
    // show that the altitude change cleared it.
    ShowPeriod(6052);
    // Everything selected by the menu, then replaced by a paste from it.
    QVERIFY(Choose(OpenContextMenu(window->Edit2), ExpectedForLocale().selectAll));
    QCOMPARE(window->Edit2->selectedText(), "800");
    // The first choice closed its menu, so a new one is opened. The paste replaces the selection
    // made by the first choice.
    QVERIFY(Choose(OpenContextMenu(window->Edit2), ExpectedForLocale().paste));

    QCOMPARE(boxes.Texts, error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(window->Edit2->text(), text);
    QCOMPARE(window->ScrollBar1->value(), position);
    QCOMPARE(Orbit.Altitude, altitudeKm * 1000);
    // The chain of a changed altitude ran to its end: the period readout is cleared.
    QCOMPARE(window->Edit4->text().isEmpty(), error.isEmpty());
}

void TestCommands::startRun_data()
{
    QTest::addColumn<int>("altitudeKm");
    QTest::addColumn<int>("speedPosition");
    QTest::addColumn<QString>("period");
    QTest::addColumn<double>("elapsed");

    // Elapsed time is the number of steps times the step length, which is the slider position
    // divided by 200. At 50 a step is 0.25 s, and 24209 steps make 6052.25 s; the period shown is
    // 6052 s, or 1 h 40 min 52 s. The slow and the fast end reach the same period with 0.05 s and
    // 0.5 s steps.
    QTest::addRow("800 km at the start speed") << 800 << 50 << "1 : 40 : 52" << 24209 * 0.25;
    QTest::addRow("800 km at the slow end") << 800 << 10 << "1 : 40 : 52" << 121045 * 0.05;
    QTest::addRow("800 km at the fast end") << 800 << 100 << "1 : 40 : 52" << 12105 * 0.5;
    QTest::addRow("0 km") << 0 << 50 << "1 : 24 : 29" << 20277 * 0.25;
    // The 0.0 tells startRun to leave the elapsed time unchecked; the period of 86164 s is still
    // compared.
    QTest::addRow("35786 km, geostationary") << 35786 << 100 << "23 : 56 : 4" << 0.0;
}

void TestCommands::startRun()
{
    QFETCH(int, altitudeKm);
    QFETCH(int, speedPosition);
    QFETCH(QString, period);
    QFETCH(double, elapsed);

    const auto window = OpenWindow();
    window->ScrollBar1->setValue(altitudeKm);
    window->ScrollBar2->setValue(speedPosition);
    // The whole flight happens inside this call, so the results can be read on the next line.
    QTest::mouseClick(window->Button1, Qt::LeftButton);

    QCOMPARE(window->Edit4->text(), period);
    // A tolerance is needed because 0.05 has no exact binary form, and adding it 121045 times
    // gathers rounding errors.
    if (elapsed > 0)
        QVERIFY2(std::abs(Orbit.Elapsed - elapsed) < 1e-6, qPrintable(QString::number(Orbit.Elapsed, 'f', 6)));
    // The trace went once round: left, bottom and right of the circle are yellow.
    const QImage marks = window->PaintBox1->Marks();
    // Metres to pixels, round the centre (400, 399). At 800 km the radius is 7,178,000 m, times
    // 8e-6 is 57.4, rounded to 57, so the points looked at are (343, 399), (400, 456) and (457,
    // 399).
    const int radius = int(std::nearbyint(OrbitRadius(altitudeKm) * 8e-6));
    for (const QPoint point : {QPoint(400 - radius, 399), QPoint(400, 399 + radius), QPoint(400 + radius, 399)})
        QCOMPARE(QColor(marks.pixel(point)), QColor(255, 255, 0));
}

void TestCommands::altitudeChains_data()
{
    QTest::addColumn<int>("startPosition");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("altitudeKm");
    QTest::addColumn<bool>("periodCleared");
    QTest::addColumn<int>("textChanges");
    QTest::addColumn<int>("positionChanges");

    // keys: '^' Home, '$' End, '<' Backspace, '-' Page Up on the scroll bar, digits typed.
    QTest::addRow("scroll bar moved") << 800 << "-"
                                      << "790" << 790 << 790.0 << true << 1 << 1;
    // The two counts at the end of a row guard against the field and the bar setting each other
    // back and forth. One typed digit changes the text once and moves the bar once.
    QTest::addRow("digit typed") << 800 << "$0"
                                 << "8000" << 8000 << 8000.0 << true << 1 << 1;
    // Two text changes: Backspace turns "5" into an empty text, which is then replaced by "0". The
    // bar moves once, from 5 to 0.
    QTest::addRow("field emptied") << 5 << "$<"
                                   << "0" << 0 << 0.0 << true << 2 << 1;
    // The 9 first makes "90009", which is above the limit and is rewritten as "50000". That is two
    // changes of the text, but the bar goes straight from 9000 to 50000.
    QTest::addRow("number above 50000 typed") << 9000 << "$9"
                                              << "50000" << 50000 << 50000.0 << true << 2 << 1;
    // The text changes but its value does not, so the bar sends no signal and the period on show
    // stays.
    QTest::addRow("0800 with the bar at 800") << 800 << "^0"
                                              << "0800" << 800 << 800.0 << false << 1 << 0;
    // The 5 is inserted before "800" and gives 5800; the 1 then takes the place of the 8 and gives
    // 5100. Each digit moves the bar once.
    QTest::addRow("typed digit replaces the next one") << 800 << "^51"
                                                       << "5100" << 5100 << 5100.0 << true << 2 << 2;
    // At the end of the text there is no next digit to replace, so a fifth digit is appended.
    QTest::addRow("fifth digit at the end") << 4000 << "$1"
                                            << "40001" << 40001 << 40001.0 << true << 1 << 1;
}

void TestCommands::altitudeChains()
{
    QFETCH(int, startPosition);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(double, altitudeKm);
    QFETCH(bool, periodCleared);
    QFETCH(int, textChanges);
    QFETCH(int, positionChanges);

    const auto window = OpenWindow();
    window->ScrollBar1->setValue(startPosition);
    // Shown after the bar has been set, as a moved bar clears the period again.
    ShowPeriod(6052);
    window->Edit2->setFocus();
    // The spies are created after the start position is set, so the counts hold only what the keys
    // caused.
    QSignalSpy textSpy(window->Edit2, &QLineEdit::textChanged);
    QSignalSpy positionSpy(window->ScrollBar1, &QScrollBar::valueChanged);

    // Page Up goes to the scroll bar and not to the field, which is why TypeKeys does not know the
    // '-' sign.
    if (keys == "-")
        QTest::keyClick(window->ScrollBar1, Qt::Key_PageUp);
    else
        TypeKeys(window->Edit2, keys);

    QCOMPARE(window->Edit2->text(), text);
    QCOMPARE(window->ScrollBar1->value(), position);
    QCOMPARE(Orbit.Altitude, altitudeKm * 1000);
    QCOMPARE(window->Edit4->text().isEmpty(), periodCleared);
    QCOMPARE(textSpy.count(), textChanges);
    QCOMPARE(positionSpy.count(), positionChanges);
    QVERIFY(!window->Edit3->text().isEmpty());
}

void TestCommands::pastedText_data()
{
    QTest::addColumn<int>("startPosition");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("altitudeKm");

    const QString decimal = ExpectedForLocale().decimalText;
    // Two conversions follow each other, first to a floating-point number, then to a whole one.
    // Text that fails the first leaves the orbit at 800 km, and the message names a
    // Gleitkommawert.
    QTest::addRow("not a number") << 800 << "abc" << Rejected("abc", "Gleitkommawert") << "abc" << 800 << 800.0;
    // Passes the first conversion, so the orbit already stands at 12.5 km when the second one
    // fails; the bar stays at 800. The next two rows end the same way, with the orbit at 1000 km
    // and 900 km.
    QTest::addRow("decimal with the locale's separator")
        << 800 << decimal << Rejected(decimal, "Integerwert") << decimal << 800 << 12.5;
    QTest::addRow("exponent") << 800 << "1e3" << Rejected("1e3", "Integerwert") << "1e3" << 800 << 1000.0;
    QTest::addRow("trailing blank") << 800 << "900 " << Rejected("900 ", "Integerwert") << "900 " << 800 << 900.0;
    const QString isolate(QChar(0x2068));
    const QString endOfIsolate(QChar(0x2069));
    // The message adds the closer that the text lacks, so that the isolate cannot reach past the
    // quotation. The field itself keeps the text as pasted.
    QTest::addRow("isolate never closed")
        << 800 << isolate + "abc" << RejectedIsolated(isolate + "abc" + endOfIsolate, "Gleitkommawert")
        << isolate + "abc" << 800 << 800.0;
    // A closer without an opener is left out of the message, where it would end the enclosing
    // isolate too early.
    QTest::addRow("stray closer") << 800 << "abc" + endOfIsolate << RejectedIsolated("abc", "Gleitkommawert")
                                  << "abc" + endOfIsolate << 800 << 800.0;
    // Two openers and one closer: the message adds just the one that is missing.
    QTest::addRow("two isolates, one closed")
        << 800 << isolate + isolate + "abc" + endOfIsolate
        << RejectedIsolated(isolate + isolate + "abc" + endOfIsolate + endOfIsolate, "Gleitkommawert")
        << isolate + isolate + "abc" + endOfIsolate << 800 << 800.0;
    // The radius is the altitude plus 6378 km, here 0, and the division fails after the altitude
    // has been stored.
    QTest::addRow("at the Earth's centre") << 800 << "-6378"
                                           << "Gleitkommadivision durch Null."
                                           << "-6378" << 800 << -6378.0;
    // The radius is -622 km, and the speed would need the root of a negative number. The altitude
    // has been stored by then, as in the row above.
    QTest::addRow("below the Earth's centre") << 800 << "-7000"
                                              << "Ungültige Gleitkommaoperation."
                                              << "-7000" << 800 << -7000.0;
    // The text itself fits a double, but 1e306 km is 1e309 m, beyond the largest double of about
    // 1.8e308. The altitude in metres never comes about, so the old one stays.
    QTest::addRow("too large for a double") << 800 << "1e306"
                                            << "Gleitkommaüberlauf."
                                            << "1e306" << 800 << 800.0;
    // The bar stops at 0; its move from 800 to 0 writes "0" back to the field and sets the orbit
    // to match.
    QTest::addRow("negative, bar moves to 0") << 800 << "-100"
                                              << ""
                                              << "0" << 0 << 0.0;
    // The bar is at 0 already and does not move, so nothing is written back: the text and the
    // orbit keep the negative value.
    QTest::addRow("negative, bar already at 0") << 0 << "-100"
                                                << ""
                                                << "-100" << 0 << -100.0;
    // Raises no error although "1e3" does: the text is replaced by "50000" because of the limit,
    // and that is a whole number.
    QTest::addRow("above 50000 with an exponent") << 800 << "6e4"
                                                  << ""
                                                  << "50000" << 50000 << 50000.0;
    // The bar moves from 800 to 900 and its value comes back without the zero. With the value
    // unchanged, as in altitudeChains, "0800" keeps its zero.
    QTest::addRow("leading zeros, other value") << 800 << "0900"
                                                << ""
                                                << "900" << 900 << 900.0;
}

void TestCommands::pastedText()
{
    QFETCH(int, startPosition);
    QFETCH(QString, pasted);
    QFETCH(QString, error);
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(double, altitudeKm);

    const auto window = OpenWindow();
    window->ScrollBar1->setValue(startPosition);
    ErrorBoxWatcher boxes;
    PasteInto(window->Edit2, pasted);

    QCOMPARE(boxes.Texts, error.isEmpty() ? QStringList() : QStringList{error});
    // This has to hold in the rows without an error too, where no box appears.
    QVERIFY(boxes.Critical);
    for (const QString &caption : boxes.Captions)
        QCOMPARE(caption, "tst_commands");
    QCOMPARE(window->Edit2->text(), text);
    QCOMPARE(window->ScrollBar1->value(), position);
    QCOMPARE(Orbit.Altitude, altitudeKm * 1000);
}

void TestCommands::keyFilter_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");

    // Edit2 holds "800" with the caret at its end; the clipboard holds "1".
    QTest::addRow("digit") << Route::Key << int(Qt::Key_5) << int(Qt::NoModifier) << "5"
                           << "8005";
    QTest::addRow("backspace") << Route::Key << int(Qt::Key_Backspace) << int(Qt::NoModifier) << "\b"
                               << "80";
    QTest::addRow("letter") << Route::Key << int(Qt::Key_A) << int(Qt::NoModifier) << "a"
                            << "800";
    QTest::addRow("space") << Route::Key << int(Qt::Key_Space) << int(Qt::NoModifier) << " "
                           << "800";
    QTest::addRow("minus") << Route::Key << int(Qt::Key_Minus) << int(Qt::NoModifier) << "-"
                           << "800";
    // The characters on either side of the digits.
    QTest::addRow("slash, just below 0") << Route::Key << int(Qt::Key_Slash) << int(Qt::NoModifier) << "/"
                                         << "800";
    QTest::addRow("colon, just above 9") << Route::Key << int(Qt::Key_Colon) << int(Qt::ShiftModifier) << ":"
                                         << "800";
    // Would read "8001" if the paste went through. The key arrives with the control character
    // U+0016 as its text, which the filter refuses.
    QTest::addRow("Ctrl+V") << Route::Key << int(Qt::Key_V) << int(Qt::ControlModifier) << "\x16"
                            << "800";
    QTest::addRow("Return") << Route::Key << int(Qt::Key_Return) << int(Qt::NoModifier) << "\r"
                            << "800";
    QTest::addRow("keypad Enter") << Route::Key << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r"
                                  << "800";
    // This key carries no text, so the filter has no character to refuse and the field pastes the
    // clipboard's "1".
    QTest::addRow("Shift+Insert pastes") << Route::Key << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << ""
                                         << "8001";
    // Dead keys and input methods hand the field committed text: it is typed text all the same.
    QTest::addRow("composed é") << Route::Commit << 0 << 0 << "é"
                                << "800";
    QTest::addRow("composed ^ then space") << Route::Commit << 0 << 0 << "^"
                                           << "800";
    QTest::addRow("composed blank") << Route::Commit << 0 << 0 << " "
                                    << "800";
    QTest::addRow("composed à") << Route::Commit << 0 << 0 << "à"
                                << "800";
    QTest::addRow("committed digit") << Route::Commit << 0 << 0 << "5"
                                     << "8005";
    // The committed text is filtered character by character: the digit is kept and the letter
    // dropped.
    QTest::addRow("committed digit and letter") << Route::Commit << 0 << 0 << "5é"
                                                << "8005";
    // Only the ASCII digits count; a test for digits in the Unicode sense would let this one in.
    QTest::addRow("committed full-width digit") << Route::Commit << 0 << 0 << "５"
                                                << "800";
    QTest::addRow("text dropped on the field") << Route::Drop << 0 << 0 << "1"
                                               << "800";
}

void TestCommands::keyFilter()
{
    QFETCH(Route, route);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    QFETCH(QString, text);

    const auto window = OpenWindow();
    QGuiApplication::clipboard()->setText("1");
    ErrorBoxWatcher boxes;
    window->Edit2->setFocus();
    // Puts the caret behind "800" without selecting; with a selection a typed digit would replace
    // the text.
    window->Edit2->end(false);
    switch (route) {
    case Route::Key:
        PostKey(window->Edit2, Qt::Key(key), Qt::KeyboardModifiers(modifiers), typed);
        break;
    case Route::Commit: {
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QCoreApplication::sendEvent(window->Edit2, &commit);
        break;
    }
    case Route::Drop:
        DropText(window->Edit2, typed);
        break;
    }
    // A posted key is still in the queue here and has to be delivered before the field is
    // compared.
    QCoreApplication::processEvents();
    QCOMPARE(window->Edit2->text(), text);
    QCOMPARE(boxes.Texts, QStringList());
}

void TestCommands::enterPressesButton_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    // Every button appears in two rows, because Return and the keypad's Enter are different keys
    // in Qt and the latter comes with a modifier of its own.
    const std::pair<const char *, const char *> buttons[]{{"Start", "Button1"},
                                                          {"Löschen", "Button4"},
                                                          {"INFO", "Button2"},
                                                          {"Ende", "Button3"},
                                                          {"Infobox schließen", "Button5"}};
    for (const auto &[caption, name] : buttons) {
        QTest::addRow("%s, Return", caption) << name << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::addRow("%s, keypad Enter", caption) << name << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
}

void TestCommands::enterPressesButton()
{
    QFETCH(QString, name);
    QFETCH(int, key);
    QFETCH(int, modifiers);

    const auto window = OpenWindow();
    // The fast end: the shortest run.
    window->ScrollBar2->setValue(window->ScrollBar2->maximum());
    // Button5 belongs to the info box, which is hidden at the start, and a hidden button cannot
    // take the focus.
    if (name == "Button5")
        window->Panel5->show();
    QApplication::setActiveWindow(window.get());
    auto *button = window->findChild<QPushButton *>(name);
    QVERIFY(button);
    button->setFocus(Qt::TabFocusReason);
    QSignalSpy clicks(button, &QPushButton::clicked);

    QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(clicks.size(), 1);
    // What the button is for has happened.
    if (name == "Button1")
        QCOMPARE(window->Edit4->text(), "1 : 40 : 52");
    else if (name == "Button4")
        QCOMPARE(window->Edit3->text(), QString());
    else if (name == "Button2")
        QVERIFY(window->Panel5->isVisible());
    else if (name == "Button3")
        QVERIFY(!window->isVisible());
    else
        QVERIFY(window->Panel5->isHidden());
}

void TestCommands::heldEnterPressesOnce()
{
    // A held key repeats its press; the button is pressed once, as with Space.
    const auto window = OpenWindow();
    QApplication::setActiveWindow(window.get());
    window->Button4->setFocus(Qt::TabFocusReason);
    QSignalSpy clicks(window->Button4, &QPushButton::clicked);
    int pressed = 0;
    // The click comes with the release: none has been counted while Return is held and one after
    // it, still one while Space is held and two after that.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        const QString text = key == Qt::Key_Return ? "\r" : " ";
        QTest::sendKeyEvent(QTest::Press, window->Button4, key, text, Qt::NoModifier);
        for (int repeat = 0; repeat < 3; ++repeat) {
            // A repeating key sends pairs of release and press, both marked as repeats. A button
            // that took such a release for a real one would click three times too often here.
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text, true);
            QCoreApplication::sendEvent(window->Button4, &release);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, true);
            QCoreApplication::sendEvent(window->Button4, &press);
        }
        QCOMPARE(clicks.size(), pressed);
        QVERIFY(window->Button4->isDown());
        QTest::sendKeyEvent(QTest::Release, window->Button4, key, text, Qt::NoModifier);
        QVERIFY(!window->Button4->isDown());
        QCOMPARE(clicks.size(), ++pressed);
    }
}

void TestCommands::enterInAltitudeFieldPressesNothing()
{
    const auto window = OpenWindow();
    QApplication::setActiveWindow(window.get());
    window->Edit2->setFocus(Qt::TabFocusReason);
    ShowPeriod(6052);
    // Held by pointer because a QSignalSpy cannot be copied into a list. Every button is watched,
    // as Enter in a field could press whichever one the window treats as its default.
    QList<std::shared_ptr<QSignalSpy>> clicks;
    for (QPushButton *button : window->findChildren<QPushButton *>())
        clicks << std::make_shared<QSignalSpy>(button, &QPushButton::clicked);

    QTest::keyClick(window->Edit2, Qt::Key_Return);
    QTest::keyClick(window->Edit2, Qt::Key_Enter, Qt::KeypadModifier);

    for (const auto &spy : clicks)
        QCOMPARE(spy->size(), 0);
    QCOMPARE(window->Edit2->text(), "800");
    QCOMPARE(window->Edit4->text(), "1 : 40 : 52");
    QCOMPARE(QApplication::focusWidget(), window->Edit2);
}

void TestCommands::keysThatScroll_data()
{
    QTest::addColumn<int>("key");

    QTest::addRow("Down") << int(Qt::Key_Down);
    QTest::addRow("Up") << int(Qt::Key_Up);
    QTest::addRow("Page Down") << int(Qt::Key_PageDown);
    QTest::addRow("Page Up") << int(Qt::Key_PageUp);
}

void TestCommands::keysThatScroll()
{
    QFETCH(int, key);

    // A window smaller than its content, scrolled half-way, so that each key could move it.
    const auto window = OpenWindow();
    window->resize(700, 500);
    QCoreApplication::processEvents();
    QScrollBar *vertical = window->FormScrollArea->verticalScrollBar();
    // Guards the test itself: with nothing to scroll, the position would stay put whatever the
    // keys did.
    QVERIFY(vertical->maximum() > 0);
    window->Edit2->setFocus();
    window->Edit2->end(false);
    // Taken after the focus and the caret are set, so that scrolling caused by them is not blamed
    // on the key. Half-way leaves room in both directions.
    const QPoint scrolled(window->FormScrollArea->horizontalScrollBar()->value(), vertical->maximum() / 2);
    vertical->setValue(scrolled.y());

    QTest::keyClick(window->Edit2, Qt::Key(key));

    QCOMPARE(QPoint(window->FormScrollArea->horizontalScrollBar()->value(), vertical->value()), scrolled);
    QCOMPARE(window->Edit2->text(), "800");
    // 3 is the end of "800"; Up and Down must not move the caret either.
    QCOMPARE(window->Edit2->cursorPosition(), 3);
}

void TestCommands::clearWhileIdle()
{
    const auto window = OpenWindow();
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    QCOMPARE(window->Edit4->text(), "1 : 40 : 52");

    QTest::mouseClick(window->Button4, Qt::LeftButton);
    QCOMPARE(window->Edit3->text(), QString());
    QCOMPARE(window->Edit4->text(), QString());
    QVERIFY(HasNoMarks(window->PaintBox1->Marks()));

    // The next start writes the speed again.
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    QCOMPARE(window->Edit3->text(), ExpectedForLocale().speed800);
}

void TestCommands::infoBox()
{
    const auto window = OpenWindow();
    QTest::mouseClick(window->Button2, Qt::LeftButton);
    QVERIFY(window->Panel5->isVisible());
    // Opening the info box empties the speed readout, as "Löschen" does.
    QCOMPARE(window->Edit3->text(), QString());
    QTest::mouseClick(window->Button5, Qt::LeftButton);
    QVERIFY(window->Panel5->isHidden());
}

void TestCommands::stopDuringRun_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("infoShown");

    QTest::addRow("Löschen") << "Button4" << false;
    QTest::addRow("INFO") << "Button2" << true;
}

void TestCommands::stopDuringRun()
{
    QFETCH(QString, button);
    QFETCH(bool, infoShown);

    const auto window = OpenWindow();
    // Posted before the start on purpose. Once Button1 is pressed, this test gets control back
    // only after the flight, so the click has to be waiting in the queue for the flight to pick
    // up.
    PostClick(window->findChild<QPushButton *>(button));
    QTest::mouseClick(window->Button1, Qt::LeftButton);

    // The click was handled after the first step: the run left without a period.
    QCOMPARE(Orbit.Elapsed, 0.25);
    QCOMPARE(window->Edit4->text(), QString());
    QCOMPARE(window->Edit3->text(), QString());
    QVERIFY(HasNoMarks(window->PaintBox1->Marks()));
    QCOMPARE(window->Panel5->isVisible(), infoShown);
}

void TestCommands::endDuringRun()
{
    const auto window = OpenWindow();
    PostClick(window->Button3);
    QTest::mouseClick(window->Button1, Qt::LeftButton);

    QCOMPARE(Orbit.Elapsed, 0.25);
    QVERIFY(!window->isVisible());
    QCOMPARE(window->Edit4->text(), QString());
}

void TestCommands::windowClosedDuringRun()
{
    const auto window = OpenWindow();
    // Fires when the flight first handles events. It calls close directly and so does not pass
    // through Button3, the way endDuringRun takes.
    QTimer::singleShot(0, window.get(), [&] { window->close(); });
    QTest::mouseClick(window->Button1, Qt::LeftButton);

    // Closed by the window system, not by "Ende": the run still ends at once and shows nothing.
    QCOMPARE(Orbit.Elapsed, 0.25);
    QVERIFY(!window->isVisible());
    QCOMPARE(window->Edit4->text(), QString());
}

void TestCommands::altitudeChangeDuringRun()
{
    const auto window = OpenWindow();
    // End takes the bar to its maximum of 50000 km while the flight is under way at 800 km.
    PostKey(window->ScrollBar1, Qt::Key_End);
    QTest::mouseClick(window->Button1, Qt::LeftButton);

    QCOMPARE(window->Edit2->text(), "50000");
    QCOMPARE(Orbit.Altitude, 5.0e7);
    // The run went on along the new orbit and shows its period, within 2π·dt of Kepler's.
    const QStringList parts = window->Edit4->text().split(" : ");
    QCOMPARE(parts.size(), 3);
    const int seconds = parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt();
    // The slider is at 50, so a step is 0.25 s. The period may be off by 2π times 0.25, about 1.57
    // s, and by another 0.5 s for the rounding to whole seconds, together about 2.07 s.
    QVERIFY2(std::abs(seconds - KeplerPeriod(OrbitRadius(50000))) <= 2 * std::numbers::pi * 0.25 + 0.5,
             qPrintable(window->Edit4->text()));
    // The old marker is gone; the new start point lies outside the area.
    QCOMPARE(window->PaintBox1->Marks().pixel(398, 342), qRgba(0, 0, 0, 0));
}

void TestCommands::speedChangeDuringRun()
{
    const auto window = OpenWindow();
    PostKey(window->ScrollBar2, Qt::Key_End);
    QTest::mouseClick(window->Button1, Qt::LeftButton);

    // One step at 0.25 s, then 0.5 s steps: same period, and elapsed time shows the change.
    QCOMPARE(window->Edit4->text(), "1 : 40 : 52");
    QCOMPARE(Orbit.TimeStep, 0.5);
    // An exact comparison with zero works because 0.25 and 0.5 have exact binary forms. If the
    // first step had already been 0.5 s long, the remainder would be 0.25.
    QCOMPARE(std::fmod(Orbit.Elapsed - 0.25, 0.5), 0.0);
}

void TestCommands::nestedStart_data()
{
    QTest::addColumn<int>("altitudeKm");
    QTest::addColumn<int>("speedPosition");
    QTest::addColumn<double>("startedAt"); // share of the first run's revolution
    QTest::addColumn<QString>("period");
    QTest::addColumn<double>("elapsed"); // the second run's own steps
    QTest::addColumn<bool>("inWait");    // the Start lands while the first run waits for its next step

    // Eight rows: both ways of delivering the click, a quarter and three quarters of the way
    // round, and two orbits.
    for (const bool inWait : {false, true}) {
        // Where a paced run spends most of its time, or among the events of a step.
        const char *where = inWait ? "in a wait" : "in a step";
        for (const double share : {0.25, 0.75}) {
            QTest::addRow("800 km, Start again at %g, %s", share, where)
                << 800 << 50 << share << "1 : 40 : 52" << 24209 * 0.25 << inWait;
            // The first run's last estimate, shown after the second run, would read "23 : 56 : 1"
            // (or "23 : 56 : 0" from a wait).
            QTest::addRow("35786 km, Start again at %g, %s", share, where)
                << 35786 << 100 << share << "23 : 56 : 4" << 172328 * 0.5 << inWait;
        }
    }
}

void TestCommands::nestedStart()
{
    QFETCH(int, altitudeKm);
    QFETCH(int, speedPosition);
    QFETCH(double, startedAt);
    QFETCH(QString, period);
    QFETCH(double, elapsed);
    QFETCH(bool, inWait);

    const auto window = OpenWindow();
    window->ScrollBar1->setValue(altitudeKm);
    window->ScrollBar2->setValue(speedPosition);
    const AnnouncementWatch announcements(window.get());
    // Paced, as a class sees it, on a clock that only the runs' waits move. The click is posted
    // at a read of the clock, just before the wait: handled by the wait, or by the next step.
    FakeRunClock clock(DefaultRunPace);
    clock.WaitHandlesEvents = inWait;
    // The share turned into seconds of flight: a quarter of the 6052 s at 800 km is about 1513 s.
    const double startAt = startedAt * KeplerPeriod(OrbitRadius(altitudeKm));
    bool startedAgain = false;
    // The second run reads the same clock and passes the same point, so the flag is set before the
    // click is posted; without it each new run would start another.
    clock.OnRead = [&] {
        if (!startedAgain && Orbit.Elapsed >= startAt) {
            startedAgain = true;
            PostClick(window->Button1);
        }
    };
    QTest::mouseClick(window->Button1, Qt::LeftButton);

    // Without this check the test would pass on a single undisturbed flight, which gives the same
    // period and the same elapsed time.
    QVERIFY(startedAgain);
    // The second run flew a whole revolution and showed its period; the first one then ended
    // too, without a further step and without a period of its own.
    QCOMPARE(window->Edit4->text(), period);
    QCOMPARE(Orbit.Elapsed, elapsed);
    // Two announcements would mean that the first run had reported a period as well.
    QCOMPARE(announcements.Names.size(), 1);
}

void TestCommands::pacedFlightSameFigures_data()
{
    QTest::addColumn<int>("altitudeKm");
    QTest::addColumn<int>("speedPosition");
    QTest::addColumn<long>("steps");
    QTest::addColumn<int>("pace"); // steps a second

    QTest::addRow("800 km at the start speed") << 800 << 50 << 24209L << DefaultRunPace;
    QTest::addRow("800 km at the fast end") << 800 << 100 << 12105L << DefaultRunPace;
    QTest::addRow("35786 km at the fast end") << 35786 << 100 << 172328L << DefaultRunPace;
    // --steps-per-second=1200: the same steps in ten times the time, 20.17 s at 800 km.
    QTest::addRow("800 km at 1200 steps a second") << 800 << 50 << 24209L << 1200;
}

void TestCommands::pacedFlightSameFigures()
{
    QFETCH(int, altitudeKm);
    QFETCH(int, speedPosition);
    QFETCH(long, steps);
    QFETCH(int, pace);

    // Copied out at the end of a flight, because the window and the clock go away with it and the
    // next flight overwrites Orbit.
    struct Figures {
        double elapsed;
        QString period;
        QImage marks;
        long clockReads;
        std::chrono::nanoseconds flightTime;
    };
    // Flies one revolution in a new window at the given pace. A pace of 0 means no waiting at all,
    // and then the clock is not read either.
    const auto fly = [&](int stepsPerSecond) {
        const auto window = OpenWindow();
        window->ScrollBar1->setValue(altitudeKm);
        window->ScrollBar2->setValue(speedPosition);
        FakeRunClock clock(stepsPerSecond);
        QTest::mouseClick(window->Button1, Qt::LeftButton);
        return Figures{Orbit.Elapsed, window->Edit4->text(), window->PaintBox1->Marks(), clock.Reads,
                       clock.Now.time_since_epoch()};
    };
    const Figures unpaced = fly(0);
    const Figures paced = fly(pace);

    const double dt = TimeStepAt(speedPosition);
    // The step lengths in these rows, 0.25 s and 0.5 s, add up without rounding, so no tolerance
    // is needed here.
    QCOMPARE(unpaced.elapsed, static_cast<double>(steps) * dt);
    QCOMPARE(paced.elapsed, unpaced.elapsed);
    QCOMPARE(paced.period, unpaced.period);
    QCOMPARE(paced.marks, unpaced.marks);
    QCOMPARE(unpaced.clockReads, 0L);
    // Paced: the clock read at the start and after each step, the flight as long as its steps
    // (counted in 64 bits: a long has 32 on Windows).
    QCOMPARE(paced.clockReads, 1 + steps);
    // Whole nanoseconds, rounded down by the integer division: 24209 steps at 1200 a second give
    // 20,174,166,666 ns. Multiplying before dividing keeps the fraction of a second.
    QCOMPARE(paced.flightTime.count(), std::int64_t(steps) * 1'000'000'000 / pace);
}

void TestCommands::errorDuringRunKeepsRunning()
{
    const auto window = OpenWindow();
    ErrorBoxWatcher boxes;
    // Runs inside the flight, at the first events it handles. The window as context cancels the
    // call if the window is gone by then.
    QTimer::singleShot(0, window.get(), [&] { PasteInto(window->Edit2, "abc"); });
    QTest::mouseClick(window->Button1, Qt::LeftButton);

    QCOMPARE(boxes.Texts, QStringList{Rejected("abc", "Gleitkommawert")});
    // The failed set-up cleared the stop flag and left the orbit as it was: the run flew on.
    QCOMPARE(window->Edit4->text(), "1 : 40 : 52");
}

// The class with Q_OBJECT is defined in a source file and not in a header, so the code that moc
// generates for it has to be included below, after the class.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
