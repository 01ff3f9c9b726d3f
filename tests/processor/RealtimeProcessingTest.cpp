// processBlock after prepareToPlay neither allocates nor locks, whatever the settings and however
// they change between blocks (see helpers/AllocationCounter.h).

#include "helpers/AllocationCounter.h"
#include "helpers/ProcessorHelpers.h"

#include <gtest/gtest.h>

// Sets every processing stage on at four sample rates (the 44100 Hz case also sets pFixOsX2Btn),
// prepares for 256-sample blocks, then feeds sixty blocks of noise while changing four parameters
// before each block. It finally checks that the counter saw no allocation and no lock.
TEST (RealtimeProcessing, ProcessBlockNeitherAllocatesNorLocksAtAnyRatioWithEveryStageOn)
{
    K715_SKIP_WHEN_NOT_COUNTING;

    struct Case { double rate; bool atX2; };

    for (const auto& c : { Case { 48000.0, false }, Case { 96000.0, false }, Case { 192000.0, false }, Case { 44100.0, true } })
    {
        SCOPED_TRACE (juce::String (c.rate) + (c.atX2 ? " at x2" : ""));
        PluginProcessor processor;

        for (const auto& [id, value] : std::initializer_list<std::pair<juce::String, float>> {
                 { pOsButton, 1 }, { pModButton, 1 }, { pFixOsX2Btn, c.atX2 ? 1.0f : 0.0f }, { pLSActBtn, 1 }, { pHSActBtn, 1 },
                 { pLBGainSldr, 6 }, { pMBGainSldr, -6 }, { pHBGainSldr, 9 }, { pHPActBtn, 1 }, { pLPActBtn, 1 },
                 { pHWSldr, 5 }, { pTiboSldr, 60 }, { pTiboSideShelfBtn, 1 }, { paramMslrSlider, 1 }, { pPhaseBtn, 1 } })
            test_helpers::setPlainValue (processor, id, value);

        test_helpers::prepare (processor, c.rate, 256);

        juce::AudioBuffer<float> large (2, 1024), small (2, 256);
        juce::MidiBuffer midi;
        // The fixed seed of 3 makes every run feed the same samples.
        juce::Random random (3);

        // The parameter changes happen on this thread too, between blocks, so they are counted:
        // the handler only stores values.
        test_helpers::ScopedCounter counter;

        for (int block = 0; block < 60; ++block)
        {
            // The large buffer is used for blocks 0, 5, …, 55. That is twelve of the sixty blocks,
            // each four times the prepared 256 samples.
            auto& buffer = block % 5 == 0 ? large : small; // larger than prepared: sliced

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (channel, i, random.nextFloat() - 0.5f);

            // The low-band gain sweeps from -12 at block 0 to 12 at block 24, then wraps back to
            // -12 at block 25. The other three parameters cycle through 0–4, 0–5 and 0/1, so their
            // combination changes from block to block.
            processor.parameterChanged (pLBGainSldr, (float) (block % 25 - 12));
            processor.parameterChanged (paramMslrSlider, (float) (block % 5));
            processor.parameterChanged (pHWSldr, (float) (block % 6));
            processor.parameterChanged (pDualMonoButton, (float) (block % 2));
            processor.processBlock (buffer, midi);
        }

        // Stopping here keeps the EXPECT checks' own work out of the counts.
        counter.stop();
        EXPECT_EQ (counter.allocations(), 0);
        EXPECT_EQ (counter.locks(), 0);
    }
}
