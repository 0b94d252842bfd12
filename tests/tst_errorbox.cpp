#include "ErrorBox.h"

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// What an error box shows.
struct ShownBox {
    QString caption;
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    QString heard; // as the accessibility tree gives it: for rich text the rendered text, tags removed
};

// Shows the message in the error box, reads what the box shows and closes it with OK.
ShownBox Show(const QString &message)
{
    ShownBox shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown.caption = box->windowTitle();
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text() == box->text()) {
                shown.format = label->textFormat();
                shown.text = label->text();
                shown.heard = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
            }
        }
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    poll.start(5);
    ShowErrorBox(nullptr, message);
    return shown;
}

} // namespace

class TestErrorBox : public QObject {
    Q_OBJECT

private slots:
    void plainText_data();
    void plainText();
    void caption();
};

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

void TestErrorBox::caption()
{
    // CMakeLists.txt names this program's file so: the caption takes the name up to its first
    // dot, every character after the first in lower case.
    QCOMPARE(QFileInfo(QCoreApplication::applicationFilePath()).fileName(), "TST_ErrorBox.Test");
    QCOMPARE(Show("Gleitkommaüberlauf").caption, "Tst_errorbox");
}

QTEST_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
