#include "OrbitRun.h"

#include "Accessibility.h"
#include "OrbitModel.h"
#include "ReadoutTexts.h"
#include "RunLoop.h"
#include "TextConversion.h"
#include "Unit1.h"

#include <utility>

// The set-up, the settings and the period's readout, shared by every system's run loop.

namespace {

int RunPace = DefaultRunPace;
Pacer::Clock RunClock = Pacer::SystemClock;
Pacer::Wait RunWait = Pacer::WaitHandlingEvents;
bool WithoutAnimation = false;
long double SetUpSpeed = 0;

} // namespace

void InitOrbit()
{
    Orbit.StopRequested = false;
    Form1->PaintBox1->RefreshArea();
    const long double altitudeKm = TextToReal(Form1->Edit2->text(), Form1->DecimalSeparator);
    if (SetUpOrbit(altitudeKm))
        WriteText(Form1->Edit2, QStringLiteral("50000"));
    Form1->PaintBox1->DrawStartMarker(Orbit.PosX, Orbit.PosY);
    SetUpSpeed = -Orbit.VelX;
    Form1->Edit3->setText(QString::fromStdString(FormatSpeed(-Orbit.VelX, Form1->ThousandsSeparator.toStdString())));
}

double TimeStepAt(int position)
{
    return static_cast<double>(position / 200.0L);
}

void SetFlyWithoutAnimation(bool withoutAnimation)
{
    WithoutAnimation = withoutAnimation;
}

void SetRunPace(int stepsPerSecond)
{
    RunPace = stepsPerSecond;
}

void SetRunClock(Pacer::Clock clock, Pacer::Wait wait)
{
    RunClock = std::move(clock);
    RunWait = std::move(wait);
}

void ShowPeriod(std::int64_t seconds)
{
    const QString period = QString::fromStdString(FormatPeriod(seconds));
    Form1->Edit4->setText(period);
    WriteText(Form1->Edit5, period);
    // Where the focus stays on "Start", a screen reader hears the result all the same, in words:
    // the colons of the shown text would be read aloud.
    Announce(Form1, QStringLiteral("Umlaufdauer ") + QString::fromStdString(SpokenPeriod(seconds)));
}

int RunPaceSet()
{
    return RunPace;
}

bool RunsPaced()
{
    return RunPace > 0 && !WithoutAnimation;
}

const Pacer::Clock &RunClockSet()
{
    return RunClock;
}

const Pacer::Wait &RunWaitSet()
{
    return RunWait;
}

long double SpeedShownAtSetUp()
{
    return SetUpSpeed;
}

void ShowHoldButton(bool flies, bool held)
{
    if (!Form1)
        return;
    QPushButton *button = Form1->Button6;
    // Disabled with the focus on it, the button would hand the focus on down the chain: it goes
    // to Start instead, the command that comes next.
    if (!flies && button->hasFocus())
        Form1->Button1->setFocus(Qt::OtherFocusReason);
    button->setEnabled(flies);
    const QString caption = held ? QStringLiteral("Weiter") : QStringLiteral("Pause");
    if (button->text() != caption)
        button->setText(caption);
}
