// Cost of the equaliser pass alone, every stage on (tremor, low shelf, seven band sections, high
// shelf and Air ramping, high-pass, low-pass), 48 kHz, stereo, per engine: the fastest this
// processor has, the wide lanes as built for AVX2 alone, and the loop of stereo pairs
// ("time_per_stereo_sample").
// Run: K715Bench --benchmark_filter=EqualiserPass

#include "BlockTiming.h"

#include "../tests/dsp/EqualiserPassRig.h"

namespace
{
    using Engine = EqualiserPass::Engine;

    void timePass (benchmark::State& state, Engine engine, int blockSize)
    {
        const equaliser_rig::Setup everyStage { "every stage", true, 7, 0.7, 1.0, 0.8, 1.3, true, true, 2, blockSize };
        equaliser_rig::Rig rig (everyStage);
        bench::timeBlocks (state, blockSize, [&] (auto& buffer) { rig.process (buffer, engine); });
    }

    const int registered = [] {
        const std::pair<const char*, Engine> engines[] {
            { "fastest", Engine::fastest },
            { "wide lanes, AVX2 alone", Engine::wideLanesAvx2 },
            { "stereo pairs", Engine::stereoPairs },
        };

        for (const auto& [name, engine] : engines)
            for (const auto blockSize : { 64, 512 })
                benchmark::RegisterBenchmark ((juce::String ("EqualiserPass/") + name + "/" + juce::String (blockSize)).toRawUTF8(),
                                              [engine, blockSize] (benchmark::State& state) { timePass (state, engine, blockSize); })
                    ->Unit (benchmark::kMicrosecond);

        return 0;
    }();
} // namespace
