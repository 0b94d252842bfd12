// Feeds arbitrary bytes through the path a typed or pasted altitude takes: text to number,
// orbit set-up, the first steps of a run. Each input must end in a finite state or in one of
// the messages the program shows; anything else traps, so the fuzzer keeps the input.

#include "OrbitModel.h"
#include "TextConversion.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <string>

namespace {

constexpr int StepsPerInput = 5;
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

bool IsSetUpMessage(const std::exception &error)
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

bool SetUpIsFinite()
{
    return AllFinite({Orbit.Altitude, Orbit.PosX, Orbit.PosY, Orbit.VelX, Orbit.VelY});
}

bool StateIsFinite()
{
    return AllFinite({Orbit.Altitude, Orbit.PosX, Orbit.PosY, Orbit.VelX, Orbit.VelY, Orbit.AccX, Orbit.AccY,
                      Orbit.TimeStep, Orbit.Elapsed});
}

void CheckAltitudeText(const QString &text, const QString &decimalSeparator)
{
    long double altitudeKm = 0;
    try {
        altitudeKm = TextToReal(text, decimalSeparator);
    } catch (const ConversionError &error) {
        Require(error.Message() == u'\'' + text + QStringLiteral("' ist kein gültiger Gleitkommawert"));
        return;
    }
    // Out-of-range texts are rejected, so every accepted one is a finite number.
    Require(std::isfinite(altitudeKm));

    Orbit = OrbitState{};
    try {
        SetUpOrbit(altitudeKm);
    } catch (const FloatingPointError &error) {
        Require(IsSetUpMessage(error));
        return;
    }
    Require(SetUpIsFinite());
    Require(Orbit.Altitude <= MaxAltitude && Orbit.PosY > 0);

    // Even an orbit a hair above the Earth's centre flings the satellite away in the first
    // step and then flies it on at a huge but finite speed.
    Orbit.Elapsed = 0;
    for (int step = 0; step < StepsPerInput; ++step)
        Require(std::isfinite(OrbitStep(StepSize)));
    Require(StateIsFinite());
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
