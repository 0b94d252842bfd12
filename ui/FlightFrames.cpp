#include "FlightFrames.h"

#include "OrbitModel.h"
#include "ReadoutTexts.h"
#include "Unit1.h"

#include <QScreen>

#include <cmath>

using namespace std::chrono;

nanoseconds FlightFrames::FrameTime()
{
    const QScreen *screen = Form1 ? Form1->screen() : nullptr;
    const qreal rate = screen ? screen->refreshRate() : 0;
    // A screen that reports no rate (or a nonsensical one) is taken to show 60 frames a second.
    const qreal framesPerSecond = rate >= 20 && rate <= 500 ? rate : 60;
    return nanoseconds(qRound64(1e9 / framesPerSecond));
}

FlightFrames::FlightFrames()
    : Frame(FrameTime())
{
}

FlightFrames::~FlightFrames()
{
    if (Form1)
        Form1->PaintBox1->HideSatellite();
}

void FlightFrames::ShowAt(TimePoint now)
{
    // A frame from now; TimePoint::min() + Frame stays in range for the first one.
    NextFrame = now + Frame;
    Show();
}

void FlightFrames::Show()
{
    // A handler has stopped the run and cleared what it showed: nothing comes back.
    if (Orbit.StopRequested)
        return;
    Form1->PaintBox1->ShowSatellite(Orbit.PosX, Orbit.PosY, Orbit.VelX, Orbit.VelY);
    const auto seconds = static_cast<std::int64_t>(std::floor(Orbit.Elapsed));
    WriteText(Form1->Edit5, QString::fromStdString(FormatPeriod(seconds)));
}
