#pragma once

#include "../tests/helpers/Signals.h"

#include <benchmark/benchmark.h>

namespace bench
{
    /** Times processBlock on a fresh copy of the same stereo noise (seed 715, half scale) per
        iteration, so the copy is part of every figure, and reports "time_per_stereo_sample". */
    template <typename ProcessBlock>
    void timeBlocks (benchmark::State& state, int blockSize, ProcessBlock&& processBlock)
    {
        juce::Random random (715);
        const auto noise = test_helpers::makeNoise<double> (2, blockSize, random, 0.5);
        juce::AudioBuffer<double> buffer (2, blockSize);
        juce::ScopedNoDenormals noDenormals;

        for (auto _ : state)
        {
            for (int channel = 0; channel < 2; ++channel)
                buffer.copyFrom (channel, 0, noise, channel, 0, blockSize);

            processBlock (buffer);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        state.counters["time_per_stereo_sample"] =
            benchmark::Counter ((double) state.iterations() * blockSize, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
} // namespace bench
