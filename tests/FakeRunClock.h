#pragma once

#include "OrbitRun.h"

#include <QCoreApplication>

#include <chrono>
#include <functional>

// Paces the window's runs on a clock that moves only by the runs' own waits, as if every step
// cost nothing: a paced flight takes no wall time. OnRead runs at every read, once after each
// paced step. With WaitHandlesEvents, each wait handles the pending events as the real one does,
// so that an event posted at a read lands inside the wait that follows it.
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
            [this](std::chrono::nanoseconds wait) {
                Now += wait;
                if (WaitHandlesEvents)
                    QCoreApplication::processEvents();
            });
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
    bool WaitHandlesEvents = false;
    std::function<void()> OnRead;
};
