#include "OrbitRun.h"

#include "Accessibility.h"
#include "OrbitModel.h"
#include "ReadoutTexts.h"
#include "TextConversion.h"
#include "Unit1.h"

#include <QCoreApplication>

void InitOrbit()
{
    Orbit.StopRequested = false;
    Form1->PaintBox1->RefreshArea();
    const long double altitudeKm = TextToReal(Form1->Edit2->text(), Form1->DecimalSeparator);
    if (SetUpOrbit(altitudeKm))
        WriteText(Form1->Edit2, QStringLiteral("50000"));
    Form1->PaintBox1->DrawStartMarker(Orbit.PosX, Orbit.PosY);
    Form1->Edit3->setText(QString::fromStdString(FormatSpeed(-Orbit.VelX, Form1->ThousandsSeparator.toStdString())));
}

void RunOrbit()
{
    Orbit.Elapsed = 0;
    double estimate = 0;
    do {
        estimate = OrbitStep(static_cast<double>(Form1->ScrollBar2->value() / 200.0L));
        Form1->PaintBox1->PlotTracePoint(Orbit.PosX, Orbit.PosY);
        // Every handler may run here, nested, and change the state read next.
        QCoreApplication::processEvents();
    } while (!(Orbit.Elapsed >= estimate) && !Orbit.StopRequested);
    if (!Orbit.StopRequested)
        ShowPeriod(RoundHalfEven(estimate));
}

void ShowPeriod(std::int64_t seconds)
{
    Form1->Edit4->setText(QString::fromStdString(FormatPeriod(seconds)));
    // Where the focus stays on "Start", a screen reader hears the result all the same, in words:
    // the colons of the shown text would be read aloud.
    Announce(Form1, QStringLiteral("Umlaufdauer ") + QString::fromStdString(SpokenPeriod(seconds)));
}
