#pragma once

#include <cstdint>

// Sets the orbit up from the altitude field, marks its start point and shows its speed.
void InitOrbit();

// Flies the satellite once round, drawing as it goes and handling every pending event after
// each step, and shows the period unless a handler asked the run to stop. A step's
// FloatingPointError ends the run and leaves it for the caller's handler to show.
void RunOrbit();

void ShowPeriod(std::int64_t seconds);
