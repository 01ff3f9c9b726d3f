// Cost of the whole "Main" chain per setting, rate and block size. Counters: "x_realtime" (seconds
// of stereo audio processed per second of CPU) and "time_per_stereo_sample".
// Run: K715Bench --benchmark_filter=Chain

#include "../tests/dsp/ChainSettings.h"
#include "dsp/SubProcessor.h"
#include "shared/Globals.h"

#include <benchmark/benchmark.h>

#include <juce_audio_basics/juce_audio_basics.h>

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

    void chainBenchmark (benchmark::State& state, const Setting& setting, double sampleRate, int blockSize)
    {
        stk::Stk context;
        context.setSampleRate (sampleRate);
        SubProcessor chain (context, "Main");

        for (const auto& [id, value] : setting.values)
            chain.parameterChanged (*id, value);

        chain.prepareToPlay ({ sampleRate, (juce::uint32) blockSize, 2 });

        juce::AudioBuffer<double> noise (2, blockSize), buffer (2, blockSize);
        juce::Random random (715);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                noise.setSample (channel, i, 0.5 * (2.0 * random.nextDouble() - 1.0));

        juce::ScopedNoDenormals noDenormals;

        for (auto _ : state)
        {
            for (int channel = 0; channel < 2; ++channel)
                buffer.copyFrom (channel, 0, noise, channel, 0, blockSize);

            chain.process (buffer);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        const auto samples = (double) state.iterations() * blockSize;
        state.counters["x_realtime"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
        state.counters["time_per_stereo_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    const int registered = [] {
        for (const auto& setting : settings)
            for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
                for (const auto blockSize : { 64, 512 })
                {
                    const auto name = juce::String ("Chain/") + setting.name + "/" + juce::String ((int) sampleRate) + "/" + juce::String (blockSize);
                    benchmark::RegisterBenchmark (name.toRawUTF8(), [&setting, sampleRate, blockSize] (benchmark::State& state) {
                        chainBenchmark (state, setting, sampleRate, blockSize);
                    })->Unit (benchmark::kMicrosecond);
                }
        return 0;
    }();
} // namespace
