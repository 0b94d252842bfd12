#pragma once

#include <chrono>

// What a flight shows beside its trace, the satellite's marker and the flight clock, brought up
// to date at most once a screen frame however many steps the frame holds: the run loop asks
// after each step, which costs it a comparison of two times.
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

    // A step is done at that time: shows the flight if a frame has passed since it was last shown.
    void AfterStep(TimePoint now)
    {
        if (now >= NextFrame)
            ShowAt(now);
    }
    // Shows the flight as it stands now, frame or not: where the run holds, say.
    void Show();

private:
    void ShowAt(TimePoint now);

    std::chrono::nanoseconds Frame;
    TimePoint NextFrame = TimePoint::min();
};
