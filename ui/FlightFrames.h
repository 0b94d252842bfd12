#pragma once

#include <chrono>

// What a flight shows beside its trace, the satellite's marker and the flight clock, brought up
// to date at most once a screen frame however many steps the frame holds: the run loop asks
// after each step, which costs it a comparison of two times. Once a frame is due, it waits for
// the step whose trace point repaints the area anyway (at most one frame more), so that the
// window system receives one picture for both: on Wayland each picture costs a copy of the
// whole window.
class FlightFrames {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // One frame of the screen the window is on.
    static std::chrono::nanoseconds FrameTime();

    FlightFrames();
    // Takes the marker off the area: the flight is over.
    ~FlightFrames();
    FlightFrames(const FlightFrames &) = delete;
    FlightFrames &operator=(const FlightFrames &) = delete;

    // A step is done at that time, its trace point drawn, asking for a repaint or not: shows the
    // flight if a frame has passed since it was last shown.
    void AfterStep(TimePoint now, bool traceRepainted)
    {
        if (now >= NextFrame && (traceRepainted || now >= NextFrame + Frame))
            ShowAt(now);
    }
    // Shows the flight as it stands now, frame or not: where the run holds, say.
    void Show();

private:
    void ShowAt(TimePoint now);

    std::chrono::nanoseconds Frame;
    TimePoint NextFrame = TimePoint::min();
};
