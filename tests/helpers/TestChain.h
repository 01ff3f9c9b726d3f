#pragma once

// A processing chain set up the way the DSP tests and the chain benchmark need it: a sample-rate
// context of its own, settings given before it is prepared and, when asked, a repeatable drift: a
// millisecond clock that moves only when the caller moves `now`, and a fixed seed.
//
//     test_helpers::TestChain main ({ .sampleRate = 96000.0, .drift = test_helpers::DriftSetup { 1000, 715 } });
//     main.apply (chain_settings::saturation);
//     main.prepare();
//     main.processInBlocks (buffer, 256, [&] (int) { main.now += 20; });

#include "ChainSettings.h"

#include "dsp/SubProcessor.h"

#include <functional>
#include <optional>

namespace test_helpers
{
    /** Where a chain's drift takes its time and its random numbers from. */
    struct DriftSetup
    {
        juce::uint32 startMs; // the clock's reading until the caller moves it
        juce::int64 seed;
    };

    /** A clock that stays at zero: the drift never fires. */
    inline constexpr DriftSetup stoppedClock { 0, 1 };

    struct ChainSetup
    {
        double sampleRate = 48000.0;
        int maximumBlockSize = 512;
        int numChannels = 2;
        const char* name = "Main";
        std::optional<DriftSetup> drift {}; // none: the system's clock and a random seed, as in the plug-in
    };

    /** A chain with its own context, not prepared until prepare() is called. */
    class TestChain
    {
    public:
        explicit TestChain (const ChainSetup& chainSetup)
            : setup (chainSetup), chain (context, chainSetup.name)
        {
            context.setSampleRate (setup.sampleRate);

            if (setup.drift.has_value())
            {
                now = setup.drift->startMs;
                chain.setDriftSources ([this] { return now; }, setup.drift->seed);
            }
        }

        /** A plain parameter value, as the processor hands it on. */
        void set (const juce::String& identifier, float value) { chain.parameterChanged (identifier, value); }

        /** Plain parameter values, in order. */
        void apply (const chain_settings::Settings& settings)
        {
            for (const auto& [identifier, value] : settings)
                set (*identifier, value);
        }

        /** Sizes the chain for the set-up's rate, block size and channels. Allocates. */
        void prepare()
        {
            chain.prepareToPlay ({ setup.sampleRate, (juce::uint32) setup.maximumBlockSize, (juce::uint32) setup.numChannels });
        }

        /** Processes the samples from start to start + length of every channel in place, as one block. */
        void processPart (juce::AudioBuffer<double>& buffer, int start, int length)
        {
            juce::AudioBuffer<double> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            chain.process (part);
        }

        /** Processes buffer in place in blocks of blockSize samples (the last one may be shorter);
            beforeBlock, when given, runs before each block with its index. */
        void processInBlocks (juce::AudioBuffer<double>& buffer, int blockSize, const std::function<void (int)>& beforeBlock = {})
        {
            for (int start = 0, block = 0; start < buffer.getNumSamples(); start += blockSize, ++block)
            {
                if (beforeBlock)
                    beforeBlock (block);

                processPart (buffer, start, juce::jmin (blockSize, buffer.getNumSamples() - start));
            }
        }

        const ChainSetup setup;
        juce::uint32 now = 0; // the drift's clock, when the set-up gives one
        stk::Stk context;
        SubProcessor chain;

        JUCE_DECLARE_NON_COPYABLE (TestChain)
    };
} // namespace test_helpers
