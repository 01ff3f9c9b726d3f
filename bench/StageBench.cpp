// Cost of the chain's expensive stages one at a time, at 48 kHz, stereo, block 512, so the next
// bottleneck shows: the oversamplers up and down per factor (the chain's own and JUCE's, which it
// matches), and the chain with a single saturation or stereo stage on against the chain with none
// ("x_realtime", "time_per_stereo_sample"). A stage's cost is its time per sample minus that of "none".
// Run: K715Bench --benchmark_filter='Oversampling|Stage'

#include "ChainTiming.h"

#include "dsp/HalfBandOversampler.h"

#include <memory>

namespace
{
    using namespace chain_settings;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    using JuceOversampling = juce::dsp::Oversampling<double>;

    /** The chain's half-band oversampler, or juce::dsp::Oversampling with half-band equiripple FIR,
        maximum quality and fractional latency, which it matches. */
    template <typename Oversampler>
    std::unique_ptr<Oversampler> makeOversampler (size_t factorLog2)
    {
        if constexpr (std::is_same_v<Oversampler, JuceOversampling>)
            return std::make_unique<Oversampler> (2, factorLog2, JuceOversampling::filterHalfBandFIREquiripple, true, false);
        else
            return std::make_unique<Oversampler> (2, factorLog2);
    }

    /** Up and down through the oversampler; arg 0 is the factor's power of two. */
    template <typename Oversampler>
    void oversampling (benchmark::State& state)
    {
        const auto owned = makeOversampler<Oversampler> ((size_t) state.range (0));
        auto& oversampler = *owned;
        oversampler.initProcessing ((size_t) blockSize);
        oversampler.reset();

        bench::timeBlocks (state, blockSize, [&] (auto& buffer) {
            juce::dsp::AudioBlock<double> block (buffer);
            oversampler.processSamplesUp (block);
            oversampler.processSamplesDown (block);
        });

        const auto samples = (double) state.iterations() * blockSize;
        state.counters["x_realtime"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
    }

    struct Stage
    {
        const char* name;
        Settings values;
        bool oversamples;
    };

    // Every setting starts from the defaults with Soul off (O2 is on by default and runs with
    // Soul), so only the named stage runs.
    const Settings none { { &pSoulButton, 0 } };
    const Settings soul { { &pSoulButton, 1 }, { &paramSoulSlider, 60 }, { &pO2Button, 0 } };

    const Stage stages[] {
        { "none", none, false },
        { "Soul", soul, true },
        { "Soul and O2", saturation, true },
        { "MOD", join ({ none, { { &pModButton, 1 } } }), true },
        { "HW", join ({ none, { { &pHWSldr, 5 } } }), false },
        { "TIBO", join ({ none, { { &pTiboSldr, 70 }, { &pTiboSatSldr, 5 }, { &pTiboSideShelfBtn, 1 } } }), false },
    };

    const int registered = [] {
        benchmark::RegisterBenchmark ("Oversampling/up and down", oversampling<HalfBandOversampler>)
            ->ArgName ("log2 factor")->DenseRange (1, 3)->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark ("Oversampling/JUCE up and down", oversampling<JuceOversampling>)
            ->ArgName ("log2 factor")->DenseRange (1, 3)->Unit (benchmark::kMicrosecond);

        for (const auto& stage : stages)
            for (const auto oversampled : { false, true })
            {
                if (oversampled && ! stage.oversamples)
                    continue;

                const auto name = juce::String ("Stage/") + stage.name + (oversampled ? "/oversampled x8" : "/plain");
                benchmark::RegisterBenchmark (name.toRawUTF8(), [&stage, oversampled] (benchmark::State& state) {
                    bench::timeChain (state, oversampled ? join ({ stage.values, chain_settings::oversampled }) : stage.values, sampleRate, blockSize);
                })->Unit (benchmark::kMicrosecond);
            }

        return 0;
    }();
} // namespace
