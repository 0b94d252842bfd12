/*
 * Checks how typed texts become numbers and how a refused text is quoted in the German error
 * message. QuotedText is tested directly, TextToReal and TextToInteger through texts they take and
 * texts they refuse by throwing ConversionError. The expected messages are put together from Plain
 * or Isolated and Rejection, so a table row states only the text and how it is quoted. Quoting
 * matters because a text with right-to-left characters could otherwise reorder the sentence around
 * it.
 */
#include "TextConversion.h"

#include <QTest>

#include <exception>
#include <limits>

namespace {

// Invisible Unicode format characters, written as code points so that they can be seen in the
// source. Isolate is the first-strong kind, which takes its direction from the text inside it;
// EndOfIsolate closes an isolate of whichever kind.
const QString LeftToRightMark(QChar(0x200E));
const QString Isolate(QChar(0x2068));
const QString EndOfIsolate(QChar(0x2069));
const QString RightToLeftOverride(QChar(0x202E));

// Runs one row's checks; an exception that the row does not expect fails that row alone
// instead of ending the whole test program.
template <typename Checks>
void GuardRow(Checks checks)
{
    // A failed QCOMPARE or QFAIL in the checks leaves only the lambda, so code placed after a
    // GuardRow call would still run. ConversionError is caught first to report its own Message.
    try {
        checks();
    } catch (const ConversionError &error) {
        QFAIL(qPrintable("rejected: " + error.Message()));
    } catch (const std::exception &error) {
        QFAIL(qPrintable(QStringLiteral("unexpected exception: ") + QString::fromUtf8(error.what())));
    }
}

// A text quoted as it stands.
QString Plain(const QString &text)
{
    return "'" + text + "'";
}

// A text quoted as an isolate, the sentence marked left to right before it.
QString Isolated(const QString &text)
{
    // The quotation marks stay outside the isolate. The order is mark, quote, opener, text,
    // closer, quote, which puts the opener at index 2 and its closer second from the end; quoted()
    // relies on both places.
    return LeftToRightMark + ("'" + (Isolate + text + EndOfIsolate) + "'");
}

QString Rejection(const QString &quoted, const QString &what)
{
    return quoted + " ist kein gültiger " + what;
}

// Where the isolate that opens at the given index is closed, as the bidi algorithm matches
// isolates (an opener, then the first closer at the same depth, or a paragraph break that ends
// it); -1 where it is never closed.
qsizetype ClosingOf(const QString &text, qsizetype opener)
{
    // The scan begins on the opener itself, which raises the depth to 1, so the index passed must
    // be that of an isolate opener. With two openers, "abc" and two closers, the depth goes 1, 2,
    // 1, 0 and the result is index 6, the second closer.
    int depth = 0;
    for (qsizetype i = opener; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.direction() == QChar::DirB)
            return -1;
        if (c.unicode() >= 0x2066 && c.unicode() <= 0x2068)
            ++depth;
        else if (c == EndOfIsolate.front() && --depth == 0)
            return i;
    }
    return -1;
}

} // namespace

class TestTextConversion : public QObject {
    Q_OBJECT

private slots:
    void quoted_data();
    void quoted();
    void hugeTextQuotedShort_data();
    void hugeTextQuotedShort();
    void realAccepted_data();
    void realAccepted();
    void realRejected_data();
    void realRejected();
    void integerAccepted_data();
    void integerAccepted();
    void integerRejected_data();
    void integerRejected();
};

void TestTextConversion::quoted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");

    // Nothing in these can change direction: quoted exactly as they stand.
    QTest::addRow("letters") << "abc" << Plain("abc");
    QTest::addRow("empty") << "" << Plain("");
    QTest::addRow("decimal comma") << "800,5" << Plain("800,5");
    QTest::addRow("thousands point") << "1.000" << Plain("1.000");
    QTest::addRow("tags") << "<b>8</b>00" << Plain("<b>8</b>00");
    QTest::addRow("minus sign") << "-7000" << Plain("-7000");
    QTest::addRow("tab") << "8\t00" << Plain("8\t00");
    // The NUL is added as a QChar, since a plain literal would end at it.
    QTest::addRow("NUL kept") << QString("8") + QChar(0) + "00" << Plain(QString("8") + QChar(0) + "00");
    QTest::addRow("accents and a character beyond 16 bits")
        << QString::fromUtf8("é\u00fc \U0001F30D") << Plain(QString::fromUtf8("é\u00fc \U0001F30D"));

    // Each of these can turn the sentence round: quoted as an isolate.
    const QString rightToLeftEmbedding(QChar(0x202B));
    const QString rightToLeftIsolate(QChar(0x2067));
    QTest::addRow("override at the start") << RightToLeftOverride + "008" << Isolated(RightToLeftOverride + "008");
    QTest::addRow("override in the middle")
        << "800" + RightToLeftOverride + ".tieb" << Isolated("800" + RightToLeftOverride + ".tieb");
    QTest::addRow("unbalanced embedding, then override")
        << rightToLeftEmbedding + "800" + RightToLeftOverride + "x"
        << Isolated(rightToLeftEmbedding + "800" + RightToLeftOverride + "x");
    QTest::addRow("hebrew") << QString::fromUtf8("\u05D0\u05D1 800") << Isolated(QString::fromUtf8("\u05D0\u05D1 800"));
    QTest::addRow("arabic-indic digits") << QString::fromUtf8("\u0668\u0660\u0660")
                                         << Isolated(QString::fromUtf8("\u0668\u0660\u0660"));
    // "Höhe 800" in Arabic letters, which are right to left of their own class.
    QTest::addRow("arabic letters") << QString::fromUtf8("\u0627\u0631\u062A\u0641\u0627\u0639 800")
                                    << Isolated(QString::fromUtf8("\u0627\u0631\u062A\u0641\u0627\u0639 800"));
    // QString holds this letter as two surrogates, so its direction shows only when both are read
    // as one code point.
    QTest::addRow("right-to-left letter beyond 16 bits")
        << QString::fromUcs4(U"800\U00010800") << Isolated(QString::fromUcs4(U"800\U00010800"));
    // The stray closer is dropped from the quote. Kept, it would close the quoting isolate at once
    // and let the override reach the rest of the sentence.
    QTest::addRow("isolate closed without opener, then override")
        << EndOfIsolate + RightToLeftOverride + "008" << Isolated(RightToLeftOverride + "008");
    // A closer is added for the text's own opener. Without it the quote's last mark would close
    // the inner isolate and leave the outer one open.
    QTest::addRow("isolate opened, never closed")
        << rightToLeftIsolate + "008" << Isolated(rightToLeftIsolate + "008" + EndOfIsolate);
    QTest::addRow("isolate of the text's own, closed")
        << rightToLeftIsolate + "a" + EndOfIsolate + "b" << Isolated(rightToLeftIsolate + "a" + EndOfIsolate + "b");
    QTest::addRow("first-strong isolate, never closed") << Isolate + "abc" << Isolated(Isolate + "abc" + EndOfIsolate);
    // What remains is plain, yet it is still isolated: the stray closer in the text as given
    // decides that.
    QTest::addRow("stray closer") << "abc" + EndOfIsolate << Isolated("abc");
    // Two opened and one closed: exactly one closer is added before the quote's own.
    QTest::addRow("two first-strong isolates, one closed")
        << Isolate + Isolate + "abc" + EndOfIsolate
        << Isolated(Isolate + Isolate + "abc" + EndOfIsolate + EndOfIsolate);
    // A paragraph break would end the isolate early, so each one becomes a blank.
    QTest::addRow("line feed") << "8\n00" << Isolated("8 00");
    QTest::addRow("carriage return and paragraph separator")
        << "8\r0" + QString(QChar(0x2029)) + "0" << Isolated("8 0 0");

    // The limit counts the text without the ellipsis: a cut text shows MaxQuotedLength characters
    // and then the ellipsis.
    const QString longest(MaxQuotedLength, u'x');
    QTest::addRow("as long as shown whole") << longest << Plain(longest);
    QTest::addRow("one character more is cut") << longest + "y" << Plain(longest + u'…');
    // The text is one unit too long, and a cut at the limit would keep half of the pair. The cut
    // moves back by one, leaving MaxQuotedLength - 1 letters.
    QTest::addRow("cut before a split surrogate pair")
        << longest.left(MaxQuotedLength - 1) + QString::fromUcs4(U"\U0001F30D")
        << Plain(longest.left(MaxQuotedLength - 1) + u'…');
    // The text is cut first and judged afterwards, so only what is shown decides about the
    // isolate.
    QTest::addRow("an override in the part cut off is not isolated")
        << longest + RightToLeftOverride << Plain(longest + u'…');
    // The opener counts towards the limit, which leaves room for MaxQuotedLength - 1 letters; the
    // added closer comes after the ellipsis and is not counted.
    QTest::addRow("an opener before the cut is closed")
        << rightToLeftIsolate + longest
        << Isolated(rightToLeftIsolate + longest.left(MaxQuotedLength - 1) + u'…' + EndOfIsolate);
}

void TestTextConversion::quoted()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(QuotedText(text), quoted);
    // An isolate is closed exactly once, by its own last mark: the sentence goes on outside it.
    if (quoted.startsWith(LeftToRightMark)) {
        QCOMPARE(quoted.left(3), LeftToRightMark + "'" + Isolate);
        // For "abc" with a stray closer the quote is 8 characters long and must close at index 6.
        // A smaller index would mean that the text ends the isolate early, -1 that it is never
        // closed.
        QCOMPARE(ClosingOf(quoted, 2), quoted.size() - 2);
    }
}

void TestTextConversion::hugeTextQuotedShort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asInteger");
    QTest::addColumn<QString>("message");

    // 1 << 20 is 1,048,576 characters; the message must stay short however long the input is.
    const QString megabyteOfLetters(1 << 20, u'a');
    const QString shownLetters = Plain(QString(MaxQuotedLength, u'a') + u'…');
    QTest::addRow("a megabyte of letters") << megabyteOfLetters << false << Rejection(shownLetters, "Gleitkommawert");
    QTest::addRow("a megabyte of digits, then a letter")
        << QString(1 << 20, u'8') + "x" << false
        << Rejection(Plain(QString(MaxQuotedLength, u'8') + u'…'), "Gleitkommawert");
    QTest::addRow("a megabyte of letters as an integer")
        << megabyteOfLetters << true << Rejection(shownLetters, "Integerwert");
    QTest::addRow("a megabyte of hebrew letters")
        << QString(1 << 20, QChar(0x05D0)) << false
        << Rejection(Isolated(QString(MaxQuotedLength, QChar(0x05D0)) + u'…'), "Gleitkommawert");
}

void TestTextConversion::hugeTextQuotedShort()
{
    QFETCH(QString, text);
    QFETCH(bool, asInteger);
    QFETCH(QString, message);
    GuardRow([&] {
        // The inner try takes the expected ConversionError; other exceptions go on to GuardRow,
        // which fails the row.
        try {
            if (asInteger)
                TextToInteger(text);
            else
                TextToReal(text, ",");
            QFAIL("accepted");
        } catch (const ConversionError &error) {
            QCOMPARE(error.Message(), message);
            // what() must carry the same message, encoded as UTF-8.
            QCOMPARE(QString::fromStdString(error.what()), message);
        }
    });
}

void TestTextConversion::realAccepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<double>("value");

    // Every row is made once for each separator, with # standing for it in the text; the row's
    // name includes the separator to tell the two apart.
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
        // Too small a number counts as zero and is no error, unlike too large a one, which is
        // refused.
        row("tiny underflows to zero", "1e-5000", 0);
        // The exponent still fits 64 bits, but the two decimal places lower it to
        // -9223372036854775809, one below the smallest 64-bit value. A sum that wrapped round
        // would make the number huge.
        row("tiny, exponent at the edge of 64 bits", "0#01e-9223372036854775807", 0);
    }
}

void TestTextConversion::realAccepted()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(double, value);
    // QCOMPARE allows doubles a small relative difference, but where 0 is expected only zero
    // passes.
    GuardRow([&] { QCOMPARE(double(TextToReal(text, separator)), value); });
}

void TestTextConversion::realRejected_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("quoted");

    for (const QString &separator : {QStringLiteral(","), QStringLiteral(".")}) {
        // The separator not passed to TextToReal: it must be refused, neither skipped as grouping
        // nor read as a decimal sign.
        const QString other = separator == "," ? "." : ",";
        // Without a third argument quoted is a null string, and the text is expected to be quoted
        // as it stands.
        const auto row = [&](const char *name, const QString &text, const QString &quoted = {}) {
            QTest::addRow("%s, separator %s", name, qPrintable(separator))
                << text << separator << (quoted.isNull() ? Plain(text) : quoted);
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
        // Blanks around a number are taken, a tab is not.
        row("tab before", "\t800");
        row("beyond extended range", "1e5000");
        // The exponent fits 64 bits, but the two further digits of 100 raise it to
        // 9223372036854775808, one above the largest value.
        row("huge, exponent at the edge of 64 bits", "100e9223372036854775806");
        row("huge, exponent beyond 64 bits", "1e99999999999999999999");
        row("arabic-indic digits", QString::fromUtf8("\u0668\u0660\u0660"),
            Isolated(QString::fromUtf8("\u0668\u0660\u0660")));
        row("arabic letters", QString::fromUtf8("\u0645\u0626\u0629"),
            Isolated(QString::fromUtf8("\u0645\u0626\u0629")));
        // Read only up to the NUL, this would pass as 8.
        row("NUL inside", QString("8") + QChar(0) + "00");
    }
}

void TestTextConversion::realRejected()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, quoted);
    GuardRow([&] {
        try {
            TextToReal(text, separator);
            QFAIL("accepted");
        } catch (const ConversionError &error) {
            QCOMPARE(error.Message(), Rejection(quoted, "Gleitkommawert"));
        }
    });
}

void TestTextConversion::integerAccepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::addRow("plain") << "800" << 800;
    QTest::addRow("leading zeros") << "0800" << 800;
    // Integers may have blanks before them but none after, as the trailing blank among the
    // rejected rows shows; reals take both.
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
    GuardRow([&] { QCOMPARE(TextToInteger(text), value); });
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
    // This row and the next lie just one beyond the largest and smallest int accepted above.
    QTest::addRow("above 32 bits") << "2147483648";
    QTest::addRow("below 32 bits") << "-2147483649";
    // Too large even for 64 bits, so a value that wrapped round on the way must not be taken for a
    // valid int.
    QTest::addRow("far beyond 64 bits") << "99999999999999999999999";
    QTest::addRow("NUL inside") << QString("8") + QChar(0) + "00";
}

void TestTextConversion::integerRejected()
{
    QFETCH(QString, text);
    GuardRow([&] {
        try {
            TextToInteger(text);
            QFAIL("accepted");
        } catch (const ConversionError &error) {
            // Plain fits every row, since none of these texts holds a character that could change
            // direction.
            QCOMPARE(error.Message(), Rejection(Plain(text), "Integerwert"));
        }
    });
}

QTEST_APPLESS_MAIN(TestTextConversion)
#include "tst_textconversion.moc"
