#pragma once

#include <QString>
#include <stdexcept>

// A text the user gave that is not the number asked for. Message() is what the user sees, whole
// even where the text holds a NUL that would cut what() short.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString &message)
        : std::runtime_error(message.toStdString())
        , FullMessage(message)
    {
    }

    const QString &Message() const { return FullMessage; }

private:
    QString FullMessage;
};

// The user's text as a message quotes it, between open and close (apostrophes unless told
// otherwise), shortened with "…" beyond what an error box can usefully show (MaxQuotedLength
// characters), so that a huge paste is never laid out whole. Where the shown text holds a character
// that can change direction (right-to-left letters, Arabic numbers, embeddings, overrides, isolates,
// paragraph breaks), the quote is a directional isolate after a left-to-right mark, so that nothing
// in it can reorder the sentence around it; any other text is quoted as it stands.
QString QuotedText(const QString &text, QChar open = u'\'', QChar close = u'\'');
inline constexpr qsizetype MaxQuotedLength = 200;

// Blanks, an optional sign, decimal digits with at most one decimalSeparator, an optional
// exponent ("E" or "e", optional sign), blanks. Anything else throws
// "'<text>' ist kein gültiger Gleitkommawert", the text quoted as QuotedText quotes it.
long double TextToReal(const QString &text, const QString &decimalSeparator);

// Leading blanks, an optional sign and decimal digits within 32 bits, nothing after them.
// Anything else throws "'<text>' ist kein gültiger Integerwert", written as the one above.
int TextToInteger(const QString &text);
