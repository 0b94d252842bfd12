#pragma once

// The pace of a flight, in steps a second: plain constants that the run loop and the command
// line share, so that neither writes them again.

// Every flight's pace unless the command line asks for another: the same on every computer.
constexpr int DefaultRunPace = 12'000;

// The paces --steps-per-second takes; the fewest, 0, flies as fast as the machine allows.
constexpr int FewestStepsPerSecond = 0;
constexpr int MostStepsPerSecond = 10'000'000;
