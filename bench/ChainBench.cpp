// Cost of the whole "Main" chain per setting, rate and block size. Counters: "x_realtime" (seconds
// of stereo audio processed per second of CPU) and "time_per_stereo_sample".
// Run: K715Bench --benchmark_filter=Chain

#include "ChainTiming.h"

namespace
{
    using namespace chain_settings;

    struct Setting
    {
        const char* name;
        Settings values;
    };

    const Setting settings[] {
        { "defaults", {} },
        { "every equaliser stage", everyEqualiserStage },
        { "Soul and O2, no oversampling", saturation },
        { "Soul and O2, oversampled", join ({ saturation, oversampled }) },
        { "Soul and O2, oversampled at x2", join ({ saturation, oversampled, { { &pFixOsX2Btn, 1 } } }) },
        { "MOD, oversampled", { { &pModButton, 1 }, { &pOsButton, 1 } } },
        { "worst case", worstCase },
    };

    const int registered = [] {
        for (const auto& setting : settings)
            for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
                for (const auto blockSize : { 64, 512 })
                {
                    const auto name = juce::String ("Chain/") + setting.name + "/" + juce::String ((int) sampleRate) + "/" + juce::String (blockSize);
                    benchmark::RegisterBenchmark (name.toRawUTF8(), [&setting, sampleRate, blockSize] (benchmark::State& state) {
                        bench::timeChain (state, setting.values, sampleRate, blockSize);
                    })->Unit (benchmark::kMicrosecond);
                }
        return 0;
    }();
} // namespace
