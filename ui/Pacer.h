#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

// Holds a run to a fixed number of steps a second, so that the satellite crosses the screen at
// the same pace on every machine and window system: step n of a run is due at the run's start
// plus n steps' time. After each step the run asks whether it is ahead and, if so, waits for its
// next step while every window event is still handled. A run that falls far behind (a modal box,
// a dragged window, a nested run, a suspended machine) starts its schedule afresh from there
// rather than racing to catch up.
//
// The clock and the wait come from outside, so that a test can drive the pace on a clock of its
// own. A paced run reads the clock once when it starts and once after each step; a pace of 0
// never reads it and never waits.
class Pacer {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Waits at least this long, handling events meanwhile.
    using Wait = std::function<void(std::chrono::nanoseconds)>;

    // How far behind its schedule a run may fall before the schedule starts afresh: a few frames.
    static constexpr std::chrono::milliseconds LargestLag{50};

    Pacer(int stepsPerSecond, Clock clock, Wait wait);

    // The run starts now: its first step is due at once.
    void Start();
    // One step is done and its events handled: waits until the next one is due.
    void AwaitNextStep();
    // The time on the pacer's clock when the run last started or went on from a step: as read,
    // or when the next step was due where the pacer waited for it. Reads no clock.
    std::chrono::steady_clock::time_point Now() const { return Latest; }

    static std::chrono::steady_clock::time_point SystemClock();
    // Handles every window event the moment it comes until the time is up, asleep in between.
    static void WaitHandlingEvents(std::chrono::nanoseconds time);
    // The interval of the timer that wakes that wait with this much time left: timers count whole
    // milliseconds, and one due before the step would wake the wait over and over for nothing.
    static std::chrono::milliseconds WakeInterval(std::chrono::nanoseconds left);

private:
    int StepsPerSecond = 0;
    Clock ReadClock;
    Wait WaitFor;
    std::chrono::steady_clock::time_point ScheduleStart;
    std::chrono::steady_clock::time_point Latest;
    std::int64_t StepsDone = 0;
};
