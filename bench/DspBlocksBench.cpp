// Cost of the chain's building blocks, per stereo sample ("time_per_stereo_sample", in seconds
// with an SI prefix: 2.5n is 2.5 ns). Run: K715Bench [--benchmark_filter=MSIIR]
// Each block starts from a fresh copy of the same noise, so the copy is part of every figure.

#include "BlockTiming.h"

#include "dsp/K382.h"
#include "dsp/MDelayLine2.h"
#include "dsp/MSIIR.h"
#include "dsp/Stk.h"

namespace
{
    constexpr double sampleRate = 48000.0;

    /** bench::timeBlocks, also counting the samples processed. */
    template <typename ProcessBlock>
    void runBlocks (benchmark::State& state, int blockSize, ProcessBlock&& processBlock)
    {
        bench::timeBlocks (state, blockSize, std::forward<ProcessBlock> (processBlock));
        state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
    }

    /** Calls function (sample, channel) on every sample, channel by channel. */
    template <typename Function>
    void forEachSample (juce::AudioBuffer<double>& buffer, Function&& function)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
                function (samples[i], channel);
        }
    }

    /** Frequency, Q and gain that suit the type. */
    void configure (MSIIR& section, MSIIR::FilterType type, float frequencyHz)
    {
        section.setFilterFreq (frequencyHz, 1.1f * frequencyHz);
        section.setQValue (type == MSIIR::MatchedPeak ? 2.0f : 0.707f, -1.0f);
        section.setQGain (2.0f, -1.0f);
    }

    //==============================================================================
    void msiirSteady (benchmark::State& state)
    {
        const auto type = (MSIIR::FilterType) state.range (0);
        const auto blockSize = (int) state.range (1);

        MSIIR section (type);
        section.prepare ({ sampleRate, (juce::uint32) blockSize, 2 }, 1);
        configure (section, type, 1000.0f);

        juce::AudioBuffer<double> silence (2, blockSize);

        for (int i = 0; i < 50; ++i)
        {
            silence.clear();
            section.process (silence); // let the ramps land
        }

        runBlocks (state, blockSize, [&] (auto& buffer) { section.process (buffer); });
    }

    /** A new frequency target every block and a frequency offset: the coefficients are
        recomputed two or three times per block. */
    void msiirRamping (benchmark::State& state)
    {
        const auto type = (MSIIR::FilterType) state.range (0);
        const auto blockSize = (int) state.range (1);

        MSIIR section (type);
        section.prepare ({ sampleRate, (juce::uint32) blockSize, 2 }, 1);
        configure (section, type, 1000.0f);
        section.setFilterFreqRand (0.01f, 0.02f);
        auto flip = false;

        runBlocks (state, blockSize, [&] (auto& buffer)
        {
            flip = ! flip;
            section.setFilterFreq (flip ? 1000.0f : 1200.0f, -1.0f);
            section.process (buffer);
        });
    }

    void registerMsiir (const char* name, void (*function) (benchmark::State&), std::initializer_list<int64_t> blockSizes)
    {
        const char* typeNames[] { "FirstOrderLowPass", "LowPass", "FirstOrderHighPass", "HighPass", "Peak",
                                  "BandPass", "MatchedPeak", "LowShelf", "HighShelf" };

        for (int type = 0; type < 9; ++type)
            for (auto blockSize : blockSizes)
                benchmark::RegisterBenchmark ((std::string (name) + "/" + typeNames[type]).c_str(), function)
                    ->Args ({ type, blockSize })
                    ->ArgNames ({ "type", "block" });
    }

    //==============================================================================
    void k382 (benchmark::State& state)
    {
        stk::Stk context;
        K382 stage (context);
        stage.setSaturationMode ((K382::SaturationMode) state.range (0));
        stage.setVolume ((float) state.range (1) / 100.0f);
        stage.prepare (sampleRate);

        // arg 2: 0 renders sample by sample, 1 a stereo block at a time (as the chain does).
        const auto byBlock = state.range (2) != 0;

        runBlocks (state, 256, [&] (auto& buffer)
        {
            if (byBlock)
                stage.renderStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples());
            else
                forEachSample (buffer, [&] (double& sample, int channel) { stage.render (sample, channel); });
        });
    }

    //==============================================================================
    /** Push and pop of both channels; arg 0: 0 settled at 100 samples, 1 always ramping. */
    void delayLine (benchmark::State& state)
    {
        const auto ramping = state.range (0) != 0;

        MDelayLine2 line;
        line.prepare ({ sampleRate, 256, 2 });
        line.setDelay (100.0);

        const auto delaySample = [&] (double& sample, int channel)
        {
            line.pushSample (channel, sample);
            sample = line.popSample (channel);
        };

        // arg 1: 0 pushes and pops sample by sample, 1 a channel at a time (as the chain does).
        const auto byBlock = state.range (1) != 0;

        juce::AudioBuffer<double> silence (2, 48000); // one second: the ramp lands
        silence.clear();
        forEachSample (silence, delaySample);

        auto flip = false;

        runBlocks (state, 256, [&] (auto& buffer)
        {
            if (ramping)
            {
                flip = ! flip;
                line.setDelay (flip ? 400.0 : 100.0);
            }

            if (byBlock)
                for (int channel = 0; channel < 2; ++channel)
                    line.pushAndPop (channel, buffer.getWritePointer (channel), buffer.getNumSamples(), true);
            else
                forEachSample (buffer, delaySample);
        });
    }

    /** Only the refill every figure includes, for reference. */
    void copyOnly (benchmark::State& state)
    {
        runBlocks (state, 256, [] (auto&) {});
    }

    //==============================================================================
    const bool registered = []
    {
        registerMsiir ("MSIIR/steady", msiirSteady, { 256 });
        registerMsiir ("MSIIR/ramping", msiirRamping, { 32, 256 });

        for (const auto byBlock : { 0, 1 })
        {
            const std::vector<std::string> argNames { "mode", "volume%", "block" };
            benchmark::RegisterBenchmark ("K382/clean", k382)->Args ({ 0, 0, byBlock })->ArgNames (argNames);
            benchmark::RegisterBenchmark ("K382/clipCascade", k382)->Args ({ 0, 50, byBlock })->ArgNames (argNames);
            benchmark::RegisterBenchmark ("K382/stageCascade", k382)->Args ({ 1, 50, byBlock })->ArgNames (argNames);
        }

        benchmark::RegisterBenchmark ("MDelayLine2/settled", delayLine)->Args ({ 0, 0 })->Args ({ 0, 1 })->ArgNames ({ "ramping", "block" });
        benchmark::RegisterBenchmark ("MDelayLine2/ramping", delayLine)->Args ({ 1, 0 })->Args ({ 1, 1 })->ArgNames ({ "ramping", "block" });

        benchmark::RegisterBenchmark ("refill only", copyOnly);
        return true;
    }();
} // namespace
