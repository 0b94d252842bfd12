#pragma once

#include "Pacer.h"

// What each system's run loop (OrbitRun_desktop.cpp, OrbitRun_web.cpp) shares with the set-up
// and the settings in OrbitRun.cpp: the loops differ, what they read and show does not.

// The steps a second the next run flies at, 0 as fast as the machine allows.
int RunPaceSet();
// Whether a run flies paced from its next step: a pace is set and "Ohne Animation fliegen" is off.
bool RunsPaced();
// The clock a paced run reads and how it waits for its next step.
const Pacer::Clock &RunClockSet();
const Pacer::Wait &RunWaitSet();

// The speed the last set-up showed: the satellite's own changes as it flies.
long double SpeedShownAtSetUp();

// Pause offered while a run flies, with the caption of what it does next.
void ShowHoldButton(bool flies, bool held);
