#pragma once

#include <QString>
#include <stdexcept>

// A text the user gave that is not the number asked for; what() is the message shown (UTF-8).
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Blanks, an optional sign, decimal digits with at most one decimalSeparator, an optional
// exponent ("E" or "e", optional sign), blanks. Anything else throws
// "'<text>' ist kein gültiger Gleitkommawert".
long double TextToReal(const QString &text, const QString &decimalSeparator);

// Leading blanks, an optional sign and decimal digits within 32 bits, nothing after them.
// Anything else throws "'<text>' ist kein gültiger Integerwert".
int TextToInteger(const QString &text);
