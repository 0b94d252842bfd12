// Feeds arbitrary bytes through the path an altitude pasted during a run takes: text to number,
// orbit set-up, then a few hundred steps of the run from whatever state the set-up left. After
// each step the state must be finite, or the step must have raised one of the messages the
// program shows; a rejected text must be quoted as it stands, or as a sound isolate where it can
// change direction. Anything else traps, so the fuzzer keeps the input.

#include "OrbitModel.h"
#include "TextConversion.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <string>

namespace {

constexpr int StepsPerInput = 300;
constexpr double StepSize = 0.25;

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool SameMessage(const std::exception &error, const std::string &expected)
{
    return std::strcmp(error.what(), expected.c_str()) == 0;
}

bool IsFloatingPointMessage(const std::exception &error)
{
    return SameMessage(error, DivisionByZeroMessage) || SameMessage(error, InvalidOperationMessage)
           || SameMessage(error, OverflowMessage);
}

bool AllFinite(std::initializer_list<double> values)
{
    for (const double value : values)
        if (!std::isfinite(value))
            return false;
    return true;
}

bool StateIsFinite()
{
    return AllFinite({Orbit.Altitude, Orbit.PosX, Orbit.PosY, Orbit.VelX, Orbit.VelY, Orbit.AccX, Orbit.AccY,
                      Orbit.TimeStep, Orbit.Elapsed});
}

// The part of the text a message shows: at most MaxQuotedLength UTF-16 units, no pair split.
QString ShownPart(const QString &text)
{
    QString shown = text.left(MaxQuotedLength);
    if (shown.size() < text.size() && shown.back().isHighSurrogate())
        shown.chop(1);
    return shown;
}

bool CanTurnDirection(const QString &text)
{
    constexpr std::array turning{QChar::DirR,   QChar::DirAL,  QChar::DirAN,  QChar::DirLRE, QChar::DirRLE,
                                 QChar::DirLRO, QChar::DirRLO, QChar::DirPDF, QChar::DirLRI, QChar::DirRLI,
                                 QChar::DirFSI, QChar::DirPDI, QChar::DirB};
    for (const char32_t c : text.toUcs4())
        if (std::find(turning.begin(), turning.end(), QChar::direction(c)) != turning.end())
            return true;
    return false;
}

// A quote is one isolate that only its last character closes, holds no paragraph break (which
// would end the isolate early) and stays short however long the text is.
bool IsSoundIsolate(const QString &quoted)
{
    if (quoted.size() < 2 || quoted.front() != QChar(0x2068) || quoted.back() != QChar(0x2069)
        || quoted.size() > 2 * MaxQuotedLength + 3)
        return false;
    int openIsolates = 0;
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        const char16_t c = quoted[i].unicode();
        if (c >= 0x2066 && c <= 0x2068)
            ++openIsolates;
        else if (c == 0x2069 && --openIsolates == 0 && i != quoted.size() - 1)
            return false;
        if (quoted[i].direction() == QChar::DirB)
            return false;
    }
    return openIsolates == 0;
}

// Text that cannot change direction is quoted exactly as it stands; other text as an isolate
// after a left-to-right mark.
bool IsSoundRejection(const QString &text, const QString &message)
{
    const QString shown = ShownPart(text);
    const QString sentence = "' ist kein gültiger Gleitkommawert";
    if (!CanTurnDirection(shown))
        return message == "'" + shown + (shown.size() < text.size() ? "…" : "") + sentence;
    const QString opening = QString(QChar(0x200E)) + "'";
    return message.startsWith(opening) && message.endsWith(sentence)
           && IsSoundIsolate(message.sliced(opening.size(), message.size() - opening.size() - sentence.size()));
}

void CheckAltitudeText(const QString &text, const QString &decimalSeparator)
{
    long double altitudeKm = 0;
    try {
        altitudeKm = TextToReal(text, decimalSeparator);
    } catch (const ConversionError &error) {
        Require(IsSoundRejection(text, error.Message()));
        return;
    }
    // Out-of-range texts are rejected, so every accepted one is a finite number.
    Require(std::isfinite(altitudeKm));

    // The text arrives while an orbit at 800 km is being flown.
    Orbit = OrbitState{};
    SetUpOrbit(800);
    Orbit.Elapsed = 0;
    OrbitStep(StepSize);

    // A failed set-up leaves the state finite too: it stops before the store that would fail.
    try {
        SetUpOrbit(altitudeKm);
        Require(Orbit.Altitude <= MaxAltitude && Orbit.PosY > 0);
    } catch (const FloatingPointError &error) {
        Require(IsFloatingPointMessage(error));
    }
    Require(StateIsFinite());

    // The run goes on from that state. At the Earth's centre its next step divides by zero; an
    // orbit a hair above it flings the satellite away and flies it on at a huge but finite speed.
    for (int step = 0; step < StepsPerInput; ++step) {
        double estimate = 0;
        try {
            estimate = OrbitStep(StepSize);
        } catch (const FloatingPointError &error) {
            // The run ends here, as the window's does.
            Require(IsFloatingPointMessage(error));
            Require(StateIsFinite());
            return;
        }
        Require(StateIsFinite() && std::isfinite(estimate));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    // UTF-8 gives the texts a person types; Latin-1 reaches every code point below 256 in a
    // single byte, which mutations of UTF-8 seldom hit. Both separators a locale can give.
    const std::array texts{QString::fromUtf8(bytes), QString::fromLatin1(bytes)};
    for (const QString &text : texts)
        for (const QString &separator : {QStringLiteral("."), QStringLiteral(",")})
            CheckAltitudeText(text, separator);
    return 0;
}
