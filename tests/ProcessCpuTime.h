#pragma once

#include <chrono>

// The processor time the whole process has used so far, all its threads, user and system.
std::chrono::nanoseconds ProcessCpuTime();
