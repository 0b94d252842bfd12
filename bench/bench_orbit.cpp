#include "OrbitModel.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Single steps of a low orbit; the satellite keeps circling, so every step is a typical one.
void BM_OrbitStep(benchmark::State &state)
{
    Orbit = OrbitState{};
    SetUpOrbit(800);
    for (auto _ : state)
        benchmark::DoNotOptimize(OrbitStep(0.25));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrbitStep);

// The longest run the program offers: the highest orbit at the smallest step.
constexpr long double HighestAltitudeKm = 50000;
constexpr double SmallestStep = 0.05;
constexpr long StepsOfHighestRun = 2'664'439;

long FlyOnce(long double altitudeKm, double dt)
{
    Orbit = OrbitState{};
    SetUpOrbit(altitudeKm);
    Orbit.Elapsed = 0;
    long steps = 0;
    double period = 0;
    do {
        period = OrbitStep(dt);
        ++steps;
    } while (!(Orbit.Elapsed >= period));
    return steps;
}

void BM_WholeRunHighestOrbit(benchmark::State &state)
{
    long steps = 0;
    for (auto _ : state) {
        steps = FlyOnce(HighestAltitudeKm, SmallestStep);
        // A different count means the model changed, and the timing is of another run.
        if (steps != StepsOfHighestRun) {
            state.SkipWithError(
                ("the run took " + std::to_string(steps) + " steps instead of " + std::to_string(StepsOfHighestRun))
                    .c_str());
            break;
        }
    }
    state.counters["steps"] = benchmark::Counter(double(steps));
    state.SetLabel(std::to_string(steps) + " steps"); // the counter column rounds to 2.66444M
    state.SetItemsProcessed(state.iterations() * steps);
}
BENCHMARK(BM_WholeRunHighestOrbit)->Unit(benchmark::kMillisecond);

} // namespace
