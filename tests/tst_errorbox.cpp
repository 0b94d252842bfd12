#include "BundledFonts.h"
#include "ErrorBox.h"
#include "TextConversion.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

namespace {

// What an error box shows.
struct ShownBox {
    QString caption;
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    QString heard;  // as the accessibility tree gives it: for rich text the rendered text, tags removed
    QRect frame;    // the box on the screen, its frame included
    QRect textRect; // where the label lays out its text
    QFont font;
};

// Shows the message in the error box, reads what the box shows and closes it with OK.
ShownBox Show(const QString &message, QWidget *parent = nullptr)
{
    ShownBox shown;
    const auto readAndClose = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown.caption = box->windowTitle();
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text() == box->text()) {
                shown.format = label->textFormat();
                shown.text = label->text();
                shown.heard = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
                shown.textRect = label->contentsRect();
                shown.font = label->font();
            }
        }
        shown.frame = box->frameGeometry();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, readAndClose);
    poll.start(5);
    ShowErrorBox(parent, message);
    // Where the box does not wait inside the call (in the browser), it is still open here.
    readAndClose();
    return shown;
}

} // namespace

class TestErrorBox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void plainText_data();
    void plainText();
    void wordsInOrder_data();
    void wordsInOrder();
    void caption();
    void longFileNameWrapped_data();
    void longFileNameWrapped();
};

void TestErrorBox::initTestCase()
{
    // The box's lines are measured in the program's fonts: where the system offers none (the
    // browser), those that come with the program, as the window's set-up loads them.
    LoadBundledFonts();
}

void TestErrorBox::plainText_data()
{
    QTest::addColumn<QString>("message");

    // Each one a message about a pasted text; the box adds the full stop.
    const auto row = [](const char *name, const QString &pasted) {
        QTest::addRow("%s", name) << "'" + pasted + "' ist kein gültiger Gleitkommawert";
    };
    row("bold tags", "<b>8</b>00");
    row("picture from a file", R"(<img src="/some/file.png">)");
    row("link", R"(<a href="file:///etc/passwd">x</a>)");
    row("entity", "&lt;800&gt;");
    row("NUL inside", QString("8") + QChar(0) + "00");
    row("escape and right-to-left override", QString("\x1b[1m") + QChar(0x202E) + "008");
    QTest::addRow("a message of the program's own") << "Gleitkommadivision durch Null";
    // A path that fits a line of the box keeps every character as it is, with no mark added.
    QTest::addRow("a file's path that fits a line")
        << "Das Bild konnte nicht gespeichert werden: „/home/lehrerin/Bilder/Kreisbahn 800 km.png“, denn der "
           "Datenträger ist voll";
}

void TestErrorBox::plainText()
{
    QFETCH(QString, message);

    const ShownBox box = Show(message);
    const QString expected = message + ".";
    QCOMPARE(box.format, Qt::PlainText);
    QCOMPARE(box.text, expected);
    QCOMPARE(box.heard, expected);
}

void TestErrorBox::wordsInOrder_data()
{
    QTest::addColumn<QString>("pasted");

    const QString override(QChar(0x202E));
    QTest::addRow("override at the start") << override + "008";
    QTest::addRow("override in the middle") << "800" + override + ".tieb";
    QTest::addRow("unbalanced embedding, then override") << QString(QChar(0x202B)) + "800" + override + ".tieb";
    QTest::addRow("isolate closed without opener, then override") << QString(QChar(0x2069)) + override + "008";
    QTest::addRow("isolate opened, never closed") << QString::fromUtf8("\u05D0") + QChar(0x2067) + "008";
    QTest::addRow("line break, then override") << "8\n" + override + "00";
    QTest::addRow("hebrew") << QString::fromUtf8("\u05D0\u05D1 800");
    QTest::addRow("arabic-indic digits") << QString::fromUtf8("\u0668\u0660\u0660");
    QTest::addRow("arabic letters") << QString::fromUtf8("\u0627\u0631\u062A\u0641\u0627\u0639 800");
    const QString isolate(QChar(0x2068));
    const QString endOfIsolate(QChar(0x2069));
    QTest::addRow("first-strong isolate never closed") << isolate + "abc";
    QTest::addRow("stray closer") << "abc" + endOfIsolate;
    QTest::addRow("two first-strong isolates, one closed") << isolate + isolate + "abc" + endOfIsolate;
    // Our isolate takes its direction from the hebrew: were its closing mark spent on the text's
    // opener, our own words would be laid out right to left inside it.
    QTest::addRow("hebrew, then a first-strong isolate never closed") << QString::fromUtf8("\u05D0") + isolate + "abc";
}

void TestErrorBox::wordsInOrder()
{
    QFETCH(QString, pasted);

    QString message;
    try {
        TextToReal(pasted, ",");
        QFAIL("accepted");
    } catch (const ConversionError &error) {
        message = error.Message();
    }
    const ShownBox box = Show(message);
    QCOMPARE(box.text, message + ".");
    // A screen reader gets the isolate too.
    QCOMPARE(box.heard, box.text);

    // Laid out as the label lays out plain text, without wrapping: the program's own words read
    // left to right after the quote, whatever the quoted text holds.
    QTextDocument document;
    document.setPlainText(box.text);
    document.documentLayout()->documentSize();
    const QString ownWords = "' ist kein gültiger Gleitkommawert.";
    QVERIFY(box.text.endsWith(ownWords));
    const QTextBlock block = document.lastBlock();
    const QTextLine line = block.layout()->lineAt(0);
    const auto x = [&](qsizetype index) { return line.cursorToX(int(index - block.position())); };
    QList<qreal> positions;
    if (block.position() == 0)
        positions << x(box.text.indexOf(u'\''));
    positions << x(box.text.size() - ownWords.size());
    for (const QString &word : ownWords.split(u' ').mid(1))
        positions << x(box.text.lastIndexOf(word));
    positions << x(box.text.size() - 1);
    QStringList shown;
    for (const qreal position : positions)
        shown << QString::number(position);
    for (qsizetype i = 1; i < positions.size(); ++i)
        QVERIFY2(positions[i - 1] < positions[i], qPrintable("out of order: " + shown.join(", ")));
}

void TestErrorBox::caption()
{
    // CMakeLists.txt names this program's file so (Windows adds its ".exe"): the caption takes
    // the name up to its first dot, every character after the first in lower case.
#if defined(Q_OS_WIN)
    QCOMPARE(QFileInfo(QCoreApplication::applicationFilePath()).fileName(), "TST_ErrorBox.Test.exe");
#else
    QCOMPARE(QFileInfo(QCoreApplication::applicationFilePath()).fileName(), "TST_ErrorBox.Test");
#endif
    QCOMPARE(Show("Gleitkommaüberlauf").caption, "Tst_errorbox");
}

void TestErrorBox::longFileNameWrapped_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<QString>("name");

    // 196 characters, 284 bytes in UTF-8: more than a file system takes, so the save fails with
    // the whole name in its message, and no blank where a line could break.
    QString umlauts;
    while (umlauts.size() < 192)
        umlauts += QStringLiteral("Schülerübungsgröße_");
    umlauts = umlauts.left(192) + QStringLiteral(".png");
    QString plain(196, u'x');
    for (int screen = 0; screen < QGuiApplication::screens().size(); ++screen) {
        const QString where = QGuiApplication::screens().at(screen)->name();
        QTest::addRow("umlauts on %s", qPrintable(where)) << screen << umlauts;
        QTest::addRow("one letter on %s", qPrintable(where)) << screen << plain;
    }
}

void TestErrorBox::longFileNameWrapped()
{
    QFETCH(int, screen);
    QFETCH(QString, name);
    QCOMPARE(name.size(), 196);

    QScreen *on = QGuiApplication::screens().at(screen);
    QWidget window;
    window.setScreen(on);
    window.setGeometry(QRect(on->availableGeometry().topLeft() + QPoint(20, 20), QSize(400, 300)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString message =
        "Das Bild konnte nicht gespeichert werden: „/home/lehrerin/Bilder/" + name + "“, denn der Name ist zu lang";
    const ShownBox box = Show(message, &window);

    // Within the screen, narrower than it: a box as wide as the screen is a page to read, not a message.
    const QRect screenRect = on->availableGeometry();
    QVERIFY2(screenRect.contains(box.frame), qPrintable(QStringLiteral("box %1,%2 %3 x %4 on %5 x %6")
                                                            .arg(box.frame.x())
                                                            .arg(box.frame.y())
                                                            .arg(box.frame.width())
                                                            .arg(box.frame.height())
                                                            .arg(screenRect.width())
                                                            .arg(screenRect.height())));
    QVERIFY(box.frame.width() < screenRect.width());

    // Every character of the name is shown: laid out as the label lays out plain text, each line
    // fits the label's width and all lines its height.
    QCOMPARE(QString(box.text).remove(QChar(0x200B)), message + ".");
    QTextLayout layout(box.text, box.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    qreal widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.textRect.width());
        widest = std::max(widest, line.naturalTextWidth());
        height += line.height();
    }
    layout.endLayout();
    QVERIFY2(widest <= box.textRect.width(),
             qPrintable(QStringLiteral("a line %1 px wide in %2 px").arg(widest).arg(box.textRect.width())));
    QVERIFY2(height <= box.textRect.height() + 1,
             qPrintable(QStringLiteral("lines %1 px high in %2 px").arg(height).arg(box.textRect.height())));
    // A screen reader hears the name whole, not a letter at a time.
    QCOMPARE(box.heard, message + ".");
}

QTEST_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
