#pragma once

#include "OrbitRun.h"

#include <chrono>
#include <functional>

// Paces the window's runs on a clock that moves only by the runs' own waits, as if every step
// cost nothing: a paced flight takes no wall time. OnRead runs at every read, once after each
// paced step.
class FakeRunClock {
public:
    explicit FakeRunClock(int stepsPerSecond)
    {
        SetRunPace(stepsPerSecond);
        SetRunClock(
            [this] {
                ++Reads;
                if (OnRead)
                    OnRead();
                return Now;
            },
            [this](std::chrono::nanoseconds wait) { Now += wait; });
    }
    ~FakeRunClock()
    {
        SetRunPace(0);
        SetRunClock(Pacer::SystemClock);
    }
    FakeRunClock(const FakeRunClock &) = delete;
    FakeRunClock &operator=(const FakeRunClock &) = delete;

    std::chrono::steady_clock::time_point Now{};
    long Reads = 0;
    std::function<void()> OnRead;
};
