#include "WindowFixture.h"

#include "OrbitRun.h"

#include <QAccessible>

namespace {

QAccessibleInterface *AccessibleOf(QObject *object)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(object);
    if (!accessible)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return accessible;
}

// The window's announcements: what a screen reader was last told to say, wherever the focus was.
QStringList Announcements(TForm1 *form)
{
    QStringList said;
    for (QWidget *child : form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        QAccessibleInterface *accessible = AccessibleOf(child);
        if (accessible->role() == QAccessible::Notification && child->isVisible())
            said << accessible->text(QAccessible::Name);
    }
    return said;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void textRunsCoverTheField_data();
    void textRunsCoverTheField();
    void fieldsTakeEditsAsTyped();
    void selectionAsShown();
    void panelsAreGroups();
    void descriptions_data();
    void descriptions();
    void periodLabels();
    void infoTextReadable();
    void tabSelectsTheWholeField_data();
    void tabSelectsTheWholeField();
    void announcements();
};

void TestAccessibility::textRunsCoverTheField_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::addRow("altitude") << "Edit2" << "800";
    QTest::addRow("speed") << "Edit3" << " 7.452 m/s  =  26.827 km/h";
    QTest::addRow("period") << "Edit4" << "1 : 40 : 52";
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
    // A screen reader may edit the altitude field, as the keyboard does, but not the readouts.
    const auto form = OpenWindow();
    ShowPeriod(6052);
    AccessibleOf(form->Edit4)->editableTextInterface()->replaceText(0, 1, "9");
    AccessibleOf(form->Edit3)->editableTextInterface()->deleteText(0, 5);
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
    QCOMPARE(QPair(start, end), QPair(1, 3));

    accessible->setSelection(0, 2, 5);
    QCOMPARE(form->Edit3->selectionStart(), 2);
    QCOMPARE(form->Edit3->selectedText(), form->Edit3->text().mid(2, 3));
}

void TestAccessibility::panelsAreGroups()
{
    // As a window's frame, a panel ended the screen reader's review of the window.
    const auto form = OpenWindow();
    for (QFrame *panel : {form->Panel1, form->Panel2, form->Panel3, form->Panel4, form->Panel5})
        QCOMPARE(AccessibleOf(panel)->role(), QAccessible::Grouping);
}

void TestAccessibility::descriptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    QTest::addRow("period field") << "Edit4" << "Stunden : Minuten : Sekunden";
    QTest::addRow("speed slider") << "ScrollBar2" << "von langsam bis schnell";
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
    QCOMPARE(AccessibleOf(form->Label4)->text(QAccessible::Name), "Stunden : Minuten : Sekunden");
}

void TestAccessibility::infoTextReadable()
{
    const auto form = OpenWindow();
    // Whitespace as the rendered text has it; a screen reader folds it.
    const QString name = AccessibleOf(form->Image2)->text(QAccessible::Name).simplified();
    QVERIFY2(name.startsWith("Kreisförmige Umlaufbahnen um die Erde"), qPrintable(name));
    QVERIFY2(name.endsWith("Das ist auch die Umlaufdauer eines geostationären Satelliten."), qPrintable(name));
    QVERIFY2(!name.contains('<'), qPrintable(name));
}

void TestAccessibility::tabSelectsTheWholeField_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<Qt::Key>("key");

    QTest::addRow("altitude, Tab") << "ScrollBar1" << "Edit2" << Qt::Key_Tab;
    QTest::addRow("speed, Tab") << "Button1" << "Edit3" << Qt::Key_Tab;
    QTest::addRow("period, Tab") << "Edit3" << "Edit4" << Qt::Key_Tab;
    QTest::addRow("period, Shift+Tab") << "Button3" << "Edit4" << Qt::Key_Backtab;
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
    QCOMPARE(Announcements(form.get()), QStringList());

    // A run at the fast end: the period is announced where the focus stays on "Start".
    form->ScrollBar2->setValue(form->ScrollBar2->maximum());
    form->Button1->setFocus();
    form->Button1Click();
    QCOMPARE(Announcements(form.get()), QStringList({"Umlaufdauer 1 : 40 : 52, Stunden : Minuten : Sekunden"}));
    QCOMPARE(QApplication::focusWidget(), form->Button1);

    // The info box announces its text, in place of the period.
    form->Button2Click();
    const QStringList said = Announcements(form.get());
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.front().startsWith("Kreisförmige Umlaufbahnen um die Erde"), qPrintable(said.front()));

    // A run stopped by "Löschen" has no period to announce.
    Orbit.StopRequested = false;
    QTimer::singleShot(0, form->Button4, &QPushButton::click);
    form->Button1Click();
    QCOMPARE(Announcements(form.get()).size(), 1);
    QVERIFY(Announcements(form.get()).front().startsWith("Kreisförmige"));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
