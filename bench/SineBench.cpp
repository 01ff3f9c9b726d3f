// The saturation's sines: each method of sine_lanes against the C library's sinf on the same
// values ("time_per_sine"). Run: K715Bench --benchmark_filter=Sine

#include "dsp/SineLanes.h"

#include <benchmark/benchmark.h>

#include <juce_core/juce_core.h>

#include <vector>

namespace
{
    using sine_lanes::Method;

    void timeSines (benchmark::State& state, Method method)
    {
        if (! sine_lanes::isAvailable (method))
        {
            state.SkipWithError ("not available here");
            return;
        }

        // A chunk of the size the saturation stage uses, with values like its drives.
        constexpr int numValues = 128;
        std::vector<float> inputs (numValues), sines (numValues);
        juce::Random random (715);

        for (auto& value : inputs)
            value = random.nextFloat() * 3.0f - 1.5f;

        for (auto _ : state)
        {
            sine_lanes::sinOf (method, inputs.data(), sines.data(), numValues);
            benchmark::DoNotOptimize (sines.data());
            benchmark::ClobberMemory();
        }

        state.counters["time_per_sine"] = benchmark::Counter ((double) state.iterations() * numValues,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    BENCHMARK_CAPTURE (timeSines, library, Method::library);
    BENCHMARK_CAPTURE (timeSines, fourLanesFused, Method::fourLanesFused);
} // namespace
