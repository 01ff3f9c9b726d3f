#pragma once

#include "BlockTiming.h"

#include "../tests/helpers/TestChain.h"

namespace bench
{
    /** Times the "Main" chain prepared with the given settings, and reports "x_realtime" (seconds
        of stereo audio processed per second of CPU) besides bench::timeBlocks' counter. */
    inline void timeChain (benchmark::State& state, const chain_settings::Settings& settings, double sampleRate, int blockSize)
    {
        test_helpers::TestChain chain ({ sampleRate, blockSize, 2, "Main" });
        chain.apply (settings);
        chain.prepare();

        timeBlocks (state, blockSize, [&] (auto& buffer) { chain.chain.process (buffer); });

        const auto samples = (double) state.iterations() * blockSize;
        state.counters["x_realtime"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
    }
} // namespace bench
