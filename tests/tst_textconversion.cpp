#include "TextConversion.h"

#include <QTest>

#include <limits>

class TestTextConversion : public QObject {
    Q_OBJECT

private slots:
    void realAccepted_data();
    void realAccepted();
    void realRejected_data();
    void realRejected();
    void integerAccepted_data();
    void integerAccepted();
    void integerRejected_data();
    void integerRejected();
};

void TestTextConversion::realAccepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<double>("value");

    for (const QString &separator : {QStringLiteral(","), QStringLiteral(".")}) {
        const auto row = [&](const char *name, QString text, double value) {
            text.replace(u'#', separator);
            QTest::addRow("%s, separator %s", name, qPrintable(separator)) << text << separator << value;
        };
        row("plain digits", "800", 800);
        row("leading zeros", "0800", 800);
        row("blanks around", "  42  ", 42);
        row("plus sign", "+7", 7);
        row("minus sign", "-6378", -6378);
        row("decimal", "12#5", 12.5);
        row("separator first", "#5", 0.5);
        row("separator last", "5#", 5);
        row("exponent", "1e3", 1000);
        row("exponent capital with sign", "2E+4", 20000);
        row("negative exponent", "25e-1", 2.5);
        row("decimal with exponent", "-1#5e2", -150);
        row("tiny underflows to zero", "1e-5000", 0);
        row("tiny, exponent at the edge of 64 bits", "0#01e-9223372036854775807", 0);
    }
}

void TestTextConversion::realAccepted()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(double, value);
    QCOMPARE(double(TextToReal(text, separator)), value);
}

void TestTextConversion::realRejected_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");

    for (const QString &separator : {QStringLiteral(","), QStringLiteral(".")}) {
        const QString other = separator == "," ? "." : ",";
        const auto row = [&](const char *name, const QString &text) {
            QTest::addRow("%s, separator %s", name, qPrintable(separator)) << text << separator;
        };
        row("empty", "");
        row("blanks only", "   ");
        row("letters", "abc");
        row("lone sign", "-");
        row("lone separator", separator);
        row("the other separator", "12" + other + "5");
        row("thousands grouping", "1" + other + "000" + separator + "5");
        row("two separators", "1" + separator + "2" + separator + "3");
        row("infinity", "inf");
        row("not a number", "nan");
        row("hexadecimal", "0x10");
        row("exponent without digits", "1e");
        row("exponent with lone sign", "1e+");
        row("exponent without mantissa", "e5");
        row("double sign", "--5");
        row("blank inside", "8 00");
        row("trailing letter", "800a");
        row("tab before", "\t800");
        row("beyond extended range", "1e5000");
        row("huge, exponent at the edge of 64 bits", "100e9223372036854775806");
        row("arabic-indic digits", QString::fromUtf8("\u0668\u0660\u0660"));
        row("NUL inside", QString("8") + QChar(0) + "00");
    }
}

void TestTextConversion::realRejected()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    try {
        TextToReal(text, separator);
        QFAIL("accepted");
    } catch (const ConversionError &error) {
        QCOMPARE(error.Message(), "'" + text + "' ist kein gültiger Gleitkommawert");
    }
}

void TestTextConversion::integerAccepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::addRow("plain") << "800" << 800;
    QTest::addRow("leading zeros") << "0800" << 800;
    QTest::addRow("leading blanks") << "  50000" << 50000;
    QTest::addRow("plus sign") << "+12" << 12;
    QTest::addRow("negative") << "-100" << -100;
    QTest::addRow("largest") << "2147483647" << std::numeric_limits<int>::max();
    QTest::addRow("smallest") << "-2147483648" << std::numeric_limits<int>::min();
}

void TestTextConversion::integerAccepted()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(TextToInteger(text), value);
}

void TestTextConversion::integerRejected_data()
{
    QTest::addColumn<QString>("text");

    QTest::addRow("empty") << "";
    QTest::addRow("lone sign") << "+";
    QTest::addRow("trailing blank") << "800 ";
    QTest::addRow("decimal point") << "8.5";
    QTest::addRow("decimal comma") << "8,5";
    QTest::addRow("exponent") << "1e3";
    QTest::addRow("letters") << "abc";
    QTest::addRow("hexadecimal") << "0x10";
    QTest::addRow("above 32 bits") << "2147483648";
    QTest::addRow("below 32 bits") << "-2147483649";
    QTest::addRow("far beyond 64 bits") << "99999999999999999999999";
    QTest::addRow("NUL inside") << QString("8") + QChar(0) + "00";
}

void TestTextConversion::integerRejected()
{
    QFETCH(QString, text);
    try {
        TextToInteger(text);
        QFAIL("accepted");
    } catch (const ConversionError &error) {
        QCOMPARE(error.Message(), "'" + text + "' ist kein gültiger Integerwert");
    }
}

QTEST_APPLESS_MAIN(TestTextConversion)
#include "tst_textconversion.moc"
