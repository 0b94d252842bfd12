#include "TextConversion.h"

#include "ReadLongDouble.h"

#include <QList>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr char16_t LeftToRightMark = 0x200E;
constexpr char16_t FirstStrongIsolate = 0x2068;
constexpr char16_t PopDirectionalIsolate = 0x2069;

bool OpensIsolate(QChar c)
{
    return c.unicode() >= 0x2066 && c.unicode() <= 0x2068;
}

// Whether a character can change the direction of the text around it: right-to-left letters,
// Arabic numbers, explicit embeddings, overrides and isolates, and paragraph breaks.
bool CanTurnDirection(char32_t c)
{
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirLRE:
    case QChar::DirRLE:
    case QChar::DirLRO:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
    case QChar::DirB:
        return true;
    default:
        return false;
    }
}

bool CanTurnDirection(QStringView text)
{
    // Characters beyond U+FFFF count whole: the shown part is short, so its copy costs nothing.
    const QList<uint> characters = text.toUcs4();
    return std::any_of(characters.begin(), characters.end(), [](uint c) { return CanTurnDirection(char32_t(c)); });
}

// The quoted text as a directional isolate. Our closing mark must close our own isolate: a
// closing mark of the text's without its opener is left out, an opener without its closing mark
// is closed. The closing mark also ends every embedding and override the text opened. A paragraph
// break would end the isolate for the bidi algorithm, so it is quoted as the blank the field
// shows for it.
QString Isolated(QStringView shown, QStringView cut)
{
    QString isolated;
    isolated.reserve(shown.size() + 8);
    isolated += QChar(FirstStrongIsolate);
    qsizetype openIsolates = 0;
    for (const QChar c : shown) {
        if (OpensIsolate(c)) {
            ++openIsolates;
        } else if (c == QChar(PopDirectionalIsolate)) {
            if (openIsolates == 0)
                continue;
            --openIsolates;
        } else if (c.direction() == QChar::DirB) {
            isolated += u' ';
            continue;
        }
        isolated += c;
    }
    isolated += cut;
    isolated += QString(openIsolates + 1, QChar(PopDirectionalIsolate));
    return isolated;
}

[[noreturn]] void Reject(const QString &text, const char *what)
{
    throw ConversionError(QuotedText(text) + " ist kein gültiger " + what);
}

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Moves i past a run of ASCII digits, appending them to out; returns how many there were.
qsizetype TakeDigits(const QString &text, qsizetype &i, std::string &out)
{
    const qsizetype start = i;
    while (i < text.size() && IsAsciiDigit(text[i]))
        out += char(text[i++].unicode());
    return i - start;
}

void SkipBlanks(const QString &text, qsizetype &i)
{
    while (i < text.size() && text[i] == u' ')
        ++i;
}

// The decimal exponent of the leading significant digit of digits[0..] with the point after
// integerDigits, shifted by exponent; decides whether an out-of-range value is huge or tiny.
long long LeadingExponent(const std::string &mantissa, qsizetype integerDigits, long long exponent)
{
    const auto first = mantissa.find_first_not_of("0.");
    if (first == std::string::npos)
        return std::numeric_limits<long long>::min();
    const auto position = static_cast<long long>(first);
    const long long beforePoint = position < integerDigits ? integerDigits - 1 - position : integerDigits - position;
    return beforePoint + exponent;
}

} // namespace

QString QuotedText(const QString &text, QChar open, QChar close)
{
    qsizetype length = text.size();
    if (length > MaxQuotedLength) {
        length = MaxQuotedLength;
        if (text[length - 1].isHighSurrogate())
            --length;
    }
    const QStringView shown = QStringView(text).first(length);
    const QStringView cut = length < text.size() ? u"…" : u"";
    QString quoted;
    if (!CanTurnDirection(shown)) {
        quoted.reserve(shown.size() + 3);
        quoted.append(open).append(shown).append(cut).append(close);
        return quoted;
    }
    // The left-to-right mark makes the sentence's own direction plain to a reader that takes it
    // from the first strong character without skipping isolates. Qt 6.4 workaround: Qt 6.4's text
    // document does so in the error box, where a quoted Hebrew text would otherwise turn the whole
    // sentence round. Removable once Qt's text document skips isolates there: none up to Qt 6.4.2.
    quoted.append(QChar(LeftToRightMark)).append(open).append(Isolated(shown, cut)).append(close);
    return quoted;
}

long double TextToReal(const QString &text, const QString &decimalSeparator)
{
    constexpr const char *what = "Gleitkommawert";
    qsizetype i = 0;
    SkipBlanks(text, i);

    std::string number;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            number += '-';
        ++i;
    }
    const std::size_t signLength = number.size();
    const qsizetype integerDigits = TakeDigits(text, i, number);
    qsizetype fractionDigits = 0;
    if (!decimalSeparator.isEmpty() && QStringView(text).mid(i).startsWith(decimalSeparator)) {
        i += decimalSeparator.size();
        number += '.';
        fractionDigits = TakeDigits(text, i, number);
    }
    if (integerDigits + fractionDigits == 0)
        Reject(text, what);
    const std::string mantissa = number.substr(signLength);

    long long exponent = 0;
    if (i < text.size() && (text[i] == u'E' || text[i] == u'e')) {
        std::string exponentText;
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
            if (text[i] == u'-')
                exponentText += '-';
            ++i;
        }
        if (TakeDigits(text, i, exponentText) == 0)
            Reject(text, what);
        number += 'e' + exponentText;
        const auto [end, error] =
            std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
        if (error == std::errc::result_out_of_range)
            exponent = exponentText.front() == '-' ? std::numeric_limits<long long>::min()
                                                   : std::numeric_limits<long long>::max();
        // Beyond an int's range every exponent decides alike, and clamped there the digit
        // position added to it cannot overflow.
        exponent = std::clamp<long long>(exponent, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }
    SkipBlanks(text, i);
    if (i != text.size())
        Reject(text, what);

    long double value = 0;
    const auto [end, error] = ReadLongDouble(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too small to represent is zero; too large to represent is not a number the user can mean.
        if (LeadingExponent(mantissa, integerDigits, exponent) > 0)
            Reject(text, what);
        return number.front() == '-' ? -0.0L : 0.0L;
    }
    if (error != std::errc() || end != number.data() + number.size())
        Reject(text, what);
    return value;
}

int TextToInteger(const QString &text)
{
    constexpr const char *what = "Integerwert";
    qsizetype i = 0;
    SkipBlanks(text, i);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    std::string digits;
    if (TakeDigits(text, i, digits) == 0 || i != text.size())
        Reject(text, what);

    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    const std::uint64_t limit =
        negative ? std::uint64_t(std::numeric_limits<int>::max()) + 1 : std::numeric_limits<int>::max();
    if (error != std::errc() || magnitude > limit)
        Reject(text, what);
    return negative ? int(-std::int64_t(magnitude)) : int(magnitude);
}
