// Cost of the whole "Main" chain per setting, rate and block size. Counters: "x_realtime" (seconds
// of stereo audio processed per second of CPU) and "time_per_stereo_sample".
// Run: K715Bench --benchmark_filter=Chain

#include "dsp/SubProcessor.h"
#include "processor/Globals.h"

#include <benchmark/benchmark.h>

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
    using Settings = std::vector<std::pair<const juce::String*, float>>;

    const Settings everyEqualiserStage {
        { &pSoulButton, 0 }, { &pTremorGainSldr, 60 }, { &pTremorFreqSldr, 40 },
        { &pLSActBtn, 1 }, { &pLSFreqSldr, 6 }, { &pHSActBtn, 1 }, { &pHSFreqSldr, 7 },
        { &pLBGainSldr, 6 }, { &pMBGainSldr, -6 }, { &pHBGainSldr, 9 },
        { &pHPActBtn, 1 }, { &pHPFreqSldr, 30 }, { &pLPActBtn, 1 }, { &pLPFreqSldr, 18000 },
    };

    const Settings saturation { { &pSoulButton, 1 }, { &paramSoulSlider, 60 }, { &pO2Button, 1 }, { &paramO2Slider, 50 } };

    Settings join (std::initializer_list<Settings> parts)
    {
        Settings all;
        for (const auto& part : parts)
            all.insert (all.end(), part.begin(), part.end());
        return all;
    }

    struct Setting
    {
        const char* name;
        Settings values;
    };

    const Setting settings[] {
        { "defaults", {} },
        { "every equaliser stage", everyEqualiserStage },
        { "Soul and O2, no oversampling", saturation },
        { "Soul and O2, oversampled", join ({ saturation, { { &pOsButton, 1 } } }) },
        { "Soul and O2, oversampled at x2", join ({ saturation, { { &pOsButton, 1 }, { &pFixOsX2Btn, 1 } } }) },
        { "MOD, oversampled", { { &pModButton, 1 }, { &pOsButton, 1 } } },
        { "worst case", join ({ everyEqualiserStage, saturation,
                                { { &pSoulButton, 1 }, { &pOsButton, 1 }, { &pModButton, 1 }, { &pHWSldr, 5 },
                                  { &pTiboSldr, 70 }, { &pTiboSatSldr, 5 }, { &pTiboSideShelfBtn, 1 },
                                  { &paramMslrSlider, 1 } } }) },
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
