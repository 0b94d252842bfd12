#include "Announcements.h"
#include "WindowFixture.h"

#include "OrbitRun.h"
#include "PictureCommands.h"

#include <QAccessible>
#include <QScreen>

#include <utility>

namespace {

QAccessibleInterface *AccessibleOf(QObject *object)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(object);
    if (!accessible)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return accessible;
}

// How a screen reader changes a field's text through its accessible interface.
enum class AccessibleEdit { Insert, Replace, Value };

// The window's notification widget, shown or not.
QWidget *AnnouncementBoardOf(TForm1 *form)
{
    for (QWidget *child : form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (AccessibleOf(child)->role() == QAccessible::Notification)
            return child;
    }
    return nullptr;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void textRunsCoverTheField_data();
    void textRunsCoverTheField();
    void fieldsTakeEditsAsTyped();
    void selectionAsShown();
    void controlCharactersRefused_data();
    void controlCharactersRefused();
    void panelsAreGroups();
    void descriptions_data();
    void descriptions();
    void periodLabels();
    void infoTextReadable();
    void areaDescription_data();
    void areaDescription();
    void tabSelectsTheWholeField_data();
    void tabSelectsTheWholeField();
    void announcements();
    void holdAnnounced_data();
    void holdAnnounced();
    void everyRunAnnouncedAnew_data();
    void everyRunAnnouncedAnew();
    void announcementsLeaveNothingBehind_data();
    void announcementsLeaveNothingBehind();
};

void TestAccessibility::textRunsCoverTheField_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::addRow("altitude") << "Edit2"
                              << "800";
    QTest::addRow("speed") << "Edit3"
                           << " 7.452 m/s  =  26.827 km/h";
    QTest::addRow("period") << "Edit4"
                            << "1 : 40 : 52";
}

void TestAccessibility::textRunsCoverTheField()
{
    // Orca cuts what it speaks into the attribute runs: an empty run at each offset lost the
    // last character ("80 ausgewählt." for "800").
    QFETCH(QString, name);
    QFETCH(QString, text);

    const auto form = OpenWindow();
    ShowPeriod(6052);
    auto *edit = form->findChild<QLineEdit *>(name);
    QCOMPARE(edit->text(), text);
    QAccessibleTextInterface *accessible = AccessibleOf(edit)->textInterface();
    QVERIFY(accessible);
    QCOMPARE(accessible->characterCount(), text.size());
    QCOMPARE(accessible->text(0, int(text.size())), text);
    for (int offset = 0; offset <= text.size(); ++offset) {
        int start = -1;
        int end = -1;
        accessible->attributes(offset, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, text.size());
    }
}

void TestAccessibility::fieldsTakeEditsAsTyped()
{
    // A screen reader may edit the altitude field, as the keyboard does, but not the readouts: they
    // offer no edits, so that an edit is refused as such and not answered with a success.
    const auto form = OpenWindow();
    ShowPeriod(6052);
    QVERIFY(!AccessibleOf(form->Edit4)->editableTextInterface());
    QVERIFY(!AccessibleOf(form->Edit3)->editableTextInterface());
    AccessibleOf(form->Edit4)->setText(QAccessible::Value, "9");
    QCOMPARE(form->Edit4->text(), "1 : 40 : 52");
    QCOMPARE(form->Edit3->text(), " 7.452 m/s  =  26.827 km/h");

    AccessibleOf(form->Edit2)->editableTextInterface()->insertText(3, "0");
    QCOMPARE(form->Edit2->text(), "8000");
    QCOMPARE(form->ScrollBar1->value(), 8000);
}

void TestAccessibility::selectionAsShown()
{
    // A selection that does not start at the field's start: its end is an offset, not a length.
    const auto form = OpenWindow();
    QAccessibleTextInterface *accessible = AccessibleOf(form->Edit3)->textInterface();
    form->Edit3->setSelection(1, 2);
    int start = -1;
    int end = -1;
    accessible->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(1, 3));

    accessible->setSelection(0, 2, 5);
    QCOMPARE(form->Edit3->selectionStart(), 2);
    QCOMPARE(form->Edit3->selectedText(), form->Edit3->text().mid(2, 3));
}

void TestAccessibility::controlCharactersRefused_data()
{
    QTest::addColumn<AccessibleEdit>("edit");
    QTest::addColumn<QString>("text");

    QTest::addRow("insert padded with NUL") << AccessibleEdit::Insert << QString::fromUtf16(u"0\0\0", 3);
    QTest::addRow("insert with a line feed") << AccessibleEdit::Insert << "0\n";
    QTest::addRow("insert with an escape") << AccessibleEdit::Insert << QStringLiteral("\u001b0");
    QTest::addRow("insert with DEL") << AccessibleEdit::Insert << "0\x7f";
    QTest::addRow("insert with C1 next line") << AccessibleEdit::Insert << QStringLiteral("0\u0085");
    QTest::addRow("whole text with a tab") << AccessibleEdit::Replace << "9\t00";
    QTest::addRow("value with a carriage return") << AccessibleEdit::Value << "900\r";
}

void TestAccessibility::controlCharactersRefused()
{
    QFETCH(AccessibleEdit, edit);
    QFETCH(QString, text);

    const auto form = OpenWindow();
    QAccessibleInterface *altitude = AccessibleOf(form->Edit2);
    const auto apply = [&](const QString &typed) {
        switch (edit) {
        case AccessibleEdit::Insert:
            altitude->editableTextInterface()->insertText(3, typed);
            break;
        case AccessibleEdit::Replace:
            altitude->editableTextInterface()->replaceText(0, 3, typed);
            break;
        case AccessibleEdit::Value:
            altitude->setText(QAccessible::Value, typed);
            break;
        }
    };
    apply(text);
    QCOMPARE(form->Edit2->text(), "800");
    QCOMPARE(form->ScrollBar1->value(), 800);

    // Text without them passes the same way.
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    apply(text);
    QCOMPARE(form->Edit2->text(), edit == AccessibleEdit::Insert ? "800" + text : text);
}

void TestAccessibility::panelsAreGroups()
{
    // As a window's frame, a panel ended the screen reader's review of the window.
    const auto form = OpenWindow();
    for (QFrame *panel : {form->Panel1, form->Panel2, form->Panel3, form->Panel4, form->Panel6, form->Panel5})
        QCOMPARE(AccessibleOf(panel)->role(), QAccessible::Grouping);
}

void TestAccessibility::descriptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    // Units as words: a screen reader reads "m/s" as "m Schrägstrich s" and a colon as "Doppelpunkt".
    QTest::addRow("period field") << "Edit4"
                                  << "Stunden, Minuten, Sekunden";
    QTest::addRow("speed field") << "Edit3"
                                 << "Meter pro Sekunde, Kilometer pro Stunde";
    QTest::addRow("speed slider") << "ScrollBar2"
                                  << "von langsam bis schnell";
}

void TestAccessibility::descriptions()
{
    QFETCH(QString, name);
    QFETCH(QString, description);

    const auto form = OpenWindow();
    QCOMPARE(AccessibleOf(form->findChild<QWidget *>(name))->text(QAccessible::Description), description);
}

void TestAccessibility::periodLabels()
{
    // The field is labelled by "Umlaufdauer"; the units above it read as words, not letters.
    const auto form = OpenWindow();
    QAccessibleInterface *field = AccessibleOf(form->Edit4);
    QCOMPARE(field->text(QAccessible::Name), "Umlaufdauer");
    const auto labels = field->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.front().first->object(), form->Label3);
    QCOMPARE(AccessibleOf(form->Label4)->text(QAccessible::Name), "Stunden, Minuten, Sekunden");
}

void TestAccessibility::infoTextReadable()
{
    const auto form = OpenWindow();
    QApplication::setActiveWindow(form.get());
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    // A read-only text with the focus, read through its text as a screen reader reads lines.
    QAccessibleInterface *info = AccessibleOf(form->Image2);
    QCOMPARE(info->text(QAccessible::Name), "Infobox");
    QVERIFY(info->state().focused);
    QVERIFY(info->state().readOnly);
    QAccessibleTextInterface *text = info->textInterface();
    QVERIFY(text);
    QCOMPARE(text->cursorPosition(), 0);
    // Whitespace as the rendered text has it; a screen reader folds it, and says nothing for the
    // marks where the text's tables begin and end (U+FDD0, U+FDD1), which Qt hands on.
    const QString all = text->text(0, text->characterCount()).remove(QChar(0xFDD0)).remove(QChar(0xFDD1)).simplified();
    QVERIFY2(all.startsWith("Kreisförmige Umlaufbahnen um die Erde"), qPrintable(all));
    QVERIFY2(all.endsWith("Das ist auch die Umlaufdauer eines geostationären Satelliten."), qPrintable(all));
    QVERIFY2(!all.contains('<'), qPrintable(all));
    int start = -1, end = -1;
    QCOMPARE(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end).trimmed(),
             "Kreisförmige Umlaufbahnen um die Erde");
    // The box and what it holds are shown to a screen reader, and hidden with it.
    for (QWidget *shown : {static_cast<QWidget *>(form->Panel5), static_cast<QWidget *>(form->Image2),
                           static_cast<QWidget *>(form->Button5)})
        QVERIFY2(!AccessibleOf(shown)->state().invisible, qPrintable(shown->objectName()));
    form->Button5Click();
    QVERIFY(AccessibleOf(form->Panel5)->state().invisible);
}

void TestAccessibility::areaDescription_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("description");

    // Worked out from the law under German settings, not from the program.
    QTest::addRow("at start") << ""
                              << "Kreisbahn in 800 km Höhe. Geschwindigkeit: 7.452 m/s  =  26.827 km/h.";
    QTest::addRow("flown once round") << "fly"
                                      << "Kreisbahn in 800 km Höhe. Geschwindigkeit: 7.452 m/s  =  26.827 km/h. "
                                         "Umlaufdauer (h : m : s): 1 : 40 : 52.";
    QTest::addRow("after Löschen") << "clear"
                                   << "Kreisbahn in 800 km Höhe.";
    QTest::addRow("a new altitude") << "400"
                                    << "Kreisbahn in 400 km Höhe. Geschwindigkeit: 7.669 m/s  =  27.607 km/h.";
}

void TestAccessibility::areaDescription()
{
    QFETCH(QString, then);
    QFETCH(QString, description);

    const auto form = OpenWindow();
    form->ScrollBar2->setValue(form->ScrollBar2->maximum());
    if (then == "fly") {
        form->Button1Click();
    } else if (then == "clear") {
        form->Button1Click();
        form->Button4Click();
    } else if (!then.isEmpty()) {
        form->Edit2->setText(then);
    }
    QAccessibleInterface *area = AccessibleOf(form->PaintBox1);
    QCOMPARE(area->text(QAccessible::Name), "Umlaufbahn");
    QCOMPARE(area->text(QAccessible::Description), description);
    // What the saved picture says of itself.
    QCOMPARE(form->Pictures->OrbitPicture().text("Description"), description);
}

void TestAccessibility::tabSelectsTheWholeField_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<Qt::Key>("key");

    QTest::addRow("altitude, Tab") << "ScrollBar1"
                                   << "Edit2" << Qt::Key_Tab;
    QTest::addRow("speed, Tab") << "Button1"
                                << "Edit3" << Qt::Key_Tab;
    QTest::addRow("period, Tab") << "Edit3"
                                 << "Edit4" << Qt::Key_Tab;
    QTest::addRow("period, Shift+Tab") << "Button3"
                                       << "Edit4" << Qt::Key_Backtab;
}

void TestAccessibility::tabSelectsTheWholeField()
{
    // The selection follows the focus a moment later now; it must still come.
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(Qt::Key, key);

    const auto form = OpenWindow();
    ShowPeriod(6052);
    QApplication::setActiveWindow(form.get());
    form->findChild<QWidget *>(from)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), key);
    auto *edit = form->findChild<QLineEdit *>(to);
    QCOMPARE(QApplication::focusWidget(), edit);
    QTRY_COMPARE(edit->selectedText(), edit->text());
}

void TestAccessibility::announcements()
{
    const auto form = OpenWindow();
    QCOMPARE(Announcements(*form), QStringList());

    // A run at the fast end: the period is announced where the focus stays on "Start".
    form->ScrollBar2->setValue(form->ScrollBar2->maximum());
    form->Button1->setFocus();
    form->Button1Click();
    QCOMPARE(Announcements(*form), QStringList({"Umlaufdauer 1 Stunde, 40 Minuten, 52 Sekunden"}));
    // What the field shows stays as it is.
    QCOMPARE(form->Edit4->text(), "1 : 40 : 52");
    QCOMPARE(QApplication::focusWidget(), form->Button1);

    // The info box announces nothing: the focus goes to its text, which a screen reader reads.
    QTest::keyClick(form->Button1, Qt::Key_Shift);
    form->Button2Click();
    QCOMPARE(Announcements(*form), QStringList());
    QCOMPARE(QApplication::focusWidget(), form->Image2);

    // A run stopped by "Löschen" has no period to announce.
    Orbit.StopRequested = false;
    QTimer::singleShot(0, form->Button4, &QPushButton::click);
    form->Button1Click();
    QCOMPARE(Announcements(*form), QStringList());
}

void TestAccessibility::holdAnnounced_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addRow("Space on the button") << true;
    QTest::addRow("mouse click") << false;
}

void TestAccessibility::holdAnnounced()
{
    // Pause and Weiter pressed during a flight: each change is news once, in words, and the
    // period still follows at the end.
    QFETCH(bool, byKey);
    const auto form = OpenWindow();
    form->ScrollBar2->setValue(form->ScrollBar2->maximum());
    QPushButton *hold = form->Button6;
    const auto press = [hold, byKey] {
        if (byKey)
            QTest::keyClick(hold, Qt::Key_Space);
        else
            QTest::mouseClick(hold, Qt::LeftButton);
    };
    QStringList whileHeld;
    QString captionWhileHeld;
    QTimer::singleShot(0, hold, [&] {
        hold->setFocus();
        press();
        // Looked at from inside the held run, then Weiter.
        QTimer::singleShot(0, hold, [&] {
            whileHeld = Announcements(*form);
            captionWhileHeld = hold->text();
            press();
        });
    });
    const AnnouncementWatch appearing(form.get());
    form->Button1Click();
    QCOMPARE(captionWhileHeld, "Weiter");
    QCOMPARE(whileHeld, QStringList({"Flug angehalten"}));
    QCOMPARE(appearing.Names,
             QStringList({"Flug angehalten", "Flug geht weiter", "Umlaufdauer 1 Stunde, 40 Minuten, 52 Sekunden"}));
}

void TestAccessibility::everyRunAnnouncedAnew_data()
{
    QTest::addColumn<QStringList>("altitudes");
    QTest::addColumn<QStringList>("heard");

    // Kepler's third law: 6,052 s at 800 km, 5,553 s at 400 km.
    const QString period800 = "Umlaufdauer 1 Stunde, 40 Minuten, 52 Sekunden";
    const QString period400 = "Umlaufdauer 1 Stunde, 32 Minuten, 33 Sekunden";
    QTest::addRow("800 km, then 400 km") << QStringList{"800", "400"} << QStringList{period800, period400};
    QTest::addRow("800 km twice") << QStringList{"800", "800"} << QStringList{period800, period800};
}

void TestAccessibility::everyRunAnnouncedAnew()
{
    // Runs one after the other with no key or click between them (Start pressed through the
    // screen reader's action, say), which would have taken the last announcement down: each
    // period must appear as news of its own, not as a new name of the one still shown.
    QFETCH(QStringList, altitudes);
    QFETCH(QStringList, heard);

    const auto form = OpenWindow();
    form->ScrollBar2->setValue(form->ScrollBar2->maximum());
    const AnnouncementWatch appearing(form.get());
    for (const QString &altitude : altitudes) {
        form->Edit2->setText(altitude);
        form->Button1Click();
    }
    QCOMPARE(appearing.Names, heard);
    QCOMPARE(Announcements(*form), QStringList{heard.back()});
}

void TestAccessibility::announcementsLeaveNothingBehind_data()
{
    QTest::addColumn<QString>("then");

    QTest::addRow("window restored") << "restore";
    QTest::addRow("window moved") << "move";
    QTest::addRow("key pressed") << "key";
    QTest::addRow("mouse clicked") << "click";
}

void TestAccessibility::announcementsLeaveNothingBehind()
{
    QFETCH(QString, then);

    const auto form = OpenWindow();
    form->showMaximized();
    QTRY_VERIFY(form->windowHandle()->windowStates() & Qt::WindowMaximized);
    form->Pictures->CopyAction->trigger();
    QCOMPARE(Announcements(*form), QStringList({"Bild kopiert"}));

    if (then == "restore") {
        form->showNormal();
        QTRY_VERIFY(!(form->windowHandle()->windowStates() & Qt::WindowMaximized));
    } else if (then == "move") {
        form->showNormal();
        QTRY_VERIFY(!(form->windowHandle()->windowStates() & Qt::WindowMaximized));
        form->Pictures->CopyAction->trigger();
        QCOMPARE(Announcements(*form), QStringList({"Bild kopiert"}));
        const QPoint to = form->pos() + QPoint(40, 30);
        form->move(to);
        QTRY_COMPARE(form->pos(), to);
    } else if (then == "key") {
        QTest::keyClick(form->Button1, Qt::Key_Shift);
    } else {
        QTest::mouseClick(form->Label1, Qt::LeftButton);
    }

    QCOMPARE(Announcements(*form), QStringList());
    QWidget *board = AnnouncementBoardOf(form.get());
    QVERIFY(board);
    QVERIFY(!board->isVisible());
    QVERIFY(AccessibleOf(board)->state().invisible);
    QCOMPARE(AccessibleOf(board)->text(QAccessible::Name), QString());
    const QRect onScreen(board->mapToGlobal(QPoint(0, 0)), board->size());
    for (const QScreen *screen : QGuiApplication::screens())
        QVERIFY2(!screen->geometry().intersects(onScreen), qPrintable(screen->name()));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
