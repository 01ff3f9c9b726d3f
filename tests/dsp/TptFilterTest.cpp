// The state-variable filter against juce::dsp::StateVariableTPTFilter, which it must match.

#include "dsp/TptFilter.h"

#include <gtest/gtest.h>

// Both filters get the same settings and the same input. Their outputs must agree to within 1e-15
// for each type, including a 20 kHz high-pass, and for one to three channels.
TEST (TptFilter, MatchesJucesStateVariableFilterForEveryTypeAndChannelCount)
{
    using Type = juce::dsp::StateVariableTPTFilterType;

    struct Case { Type type; double cutoffHz, resonance; };
    const Case cases[] { { Type::lowpass, 800.0, 0.707 }, { Type::highpass, 60.0, 0.55 }, { Type::bandpass, 3000.0, 2.0 },
                         { Type::highpass, 20000.0, 1.0 } };

    for (const auto& c : cases)
    {
        // The channel count is passed through the ProcessSpec, so each filter prepares its
        // per-channel state for it.
        for (juce::uint32 numChannels = 1; numChannels <= 3; ++numChannels)
        {
            SCOPED_TRACE (testing::Message() << (int) c.type << ", " << c.cutoffHz << " Hz, " << numChannels << " channels");

            TptFilter ours;
            juce::dsp::StateVariableTPTFilter<double> theirs;
            const juce::dsp::ProcessSpec spec { 48000.0, 256, numChannels };

            ours.prepare (spec);
            ours.setType (c.type);
            ours.setCutoffFrequency (c.cutoffHz);
            ours.setResonance (c.resonance);

            theirs.prepare (spec);
            theirs.setType (c.type);
            theirs.setCutoffFrequency (c.cutoffHz);
            theirs.setResonance (c.resonance);

            // The seed is reset for each case and channel count. The generator only fills buffer
            // a, and b is a copy, so both filters always see identical samples.
            juce::Random random (3);
            auto largestDifference = 0.0;

            for (int block = 0; block < 8; ++block)
            {
                // Block lengths grow from 200 to 207 samples, so no two blocks have the same
                // length.
                juce::AudioBuffer<double> a ((int) numChannels, 200 + block);

                for (int channel = 0; channel < a.getNumChannels(); ++channel)
                    for (int i = 0; i < a.getNumSamples(); ++i)
                        a.setSample (channel, i, (block == 7 ? 1.0e-12 : 1.0) * (2.0 * random.nextDouble() - 1.0)); // the last block lets the snap act

                auto b = a;
                juce::dsp::AudioBlock<double> blockA (a), blockB (b);
                ours.process (juce::dsp::ProcessContextReplacing<double> (blockA));
                theirs.process (juce::dsp::ProcessContextReplacing<double> (blockB));

                for (int channel = 0; channel < a.getNumChannels(); ++channel)
                    for (int i = 0; i < a.getNumSamples(); ++i)
                        largestDifference = juce::jmax (largestDifference, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
            }

            // The largest difference over all eight blocks and all channels must stay within
            // 1e-15.
            EXPECT_LE (largestDifference, 1.0e-15);
            // The stored cutoff must match exactly, not just the audio.
            EXPECT_EQ (ours.getCutoffFrequency(), theirs.getCutoffFrequency());
        }
    }
}
