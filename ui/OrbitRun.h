#pragma once

#include "FlightRecord.h"
#include "Pacer.h"
#include "RunPace.h"

#include <cstdint>
#include <optional>

// Sets the orbit up from the altitude field, marks its start point and shows its speed.
void InitOrbit();

// Flies the satellite once round, drawing as it goes and handling every pending event after
// each step, at the pace SetRunPace set, and shows the period unless a handler asked the run to
// stop or a Start during the run flew a run of its own (which showed its period itself). A
// step's FloatingPointError ends the run and leaves it for the caller's handler to show.
// Returns what was flown, with the figures the readouts now show, where it showed its period;
// a stopped or interrupted run returns nothing. Where a flight ends after RunOrbit has returned
// (in the browser, whose page cannot wait inside a handler), RunOrbit returns nothing and the
// loop hands the flight's record to Form1->AddToMeasurements itself.
std::optional<FlightRecord> RunOrbit();

// The time step that the step slider gives at its position: a 200th of a second for each position.
double TimeStepAt(int position);

// The steps a second every later run flies at (DefaultRunPace until set); 0 flies as fast as the
// machine allows.
void SetRunPace(int stepsPerSecond);
// The clock every later paced run reads and how it waits for its next step: the system's unless a
// test or a benchmark puts its own in.
void SetRunClock(Pacer::Clock clock, Pacer::Wait wait = Pacer::WaitHandlingEvents);

// While set, every run flies as fast as the machine allows, from its next step on.
void SetFlyWithoutAnimation(bool withoutAnimation);

// Holds the run in flight between two steps, handling events meanwhile, or lets it go on, on its
// pace's schedule from there. A Start flies its new run unheld; once no run flies, none is held.
void HoldRun(bool held);
bool RunHeld();
// Whether a run flies now, held or not.
bool RunFlies();

// Shows the period in the period readout and the flight clock, and has a screen reader say it.
void ShowPeriod(std::int64_t seconds);
