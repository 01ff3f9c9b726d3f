// The oversampler against juce::dsp::Oversampling with the same filters, which it must match.

#include "dsp/HalfBandOversampler.h"

#include <gtest/gtest.h>

namespace
{
    using JuceOversampling = juce::dsp::Oversampling<double>;

    /** Noise with a sine, different on every channel. */
    juce::AudioBuffer<double> makeSignal (int numChannels, int numSamples, int seed)
    {
        juce::AudioBuffer<double> buffer (numChannels, numSamples);
        juce::Random random (seed);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, 0.4 * std::sin (0.05 * (i + 1) * (channel + 1)) + 0.3 * (2.0 * random.nextDouble() - 1.0));

        return buffer;
    }

    /** Something nonlinear done to the oversampled block in place, as the chain does. */
    void shape (const juce::dsp::AudioBlock<double>& block)
    {
        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            for (size_t i = 0; i < block.getNumSamples(); ++i)
                block.getChannelPointer (channel)[i] = std::tanh (2.0 * block.getChannelPointer (channel)[i]);
    }
} // namespace

TEST (HalfBandOversampler, MatchesJucesEquirippleOversamplingForEveryFactorAndChannelCount)
{
    constexpr int maximumBlock = 96;
    const int blockLengths[] { 96, 17, 1, 64, 95, 33 };

    for (size_t numStages = 0; numStages < 4; ++numStages)
    {
        for (size_t numChannels = 1; numChannels <= 3; ++numChannels)
        {
            SCOPED_TRACE (testing::Message() << "x" << (1 << numStages) << ", " << numChannels << " channels");

            HalfBandOversampler oversampler (numChannels, numStages);
            JuceOversampling reference (numChannels, numStages, JuceOversampling::filterHalfBandFIREquiripple, true, false);
            oversampler.prepare (maximumBlock);
            reference.initProcessing (maximumBlock);

            EXPECT_EQ (oversampler.getOversamplingFactor(), reference.getOversamplingFactor());
            EXPECT_DOUBLE_EQ (oversampler.getLatencyInSamples(), reference.getLatencyInSamples());

            auto largestDifference = 0.0;
            int seed = 1;

            for (int round = 0; round < 3; ++round)
            {
                for (const auto length : blockLengths)
                {
                    auto ours = makeSignal ((int) numChannels, length, seed++);
                    auto theirs = ours;
                    juce::dsp::AudioBlock<double> ourBlock (ours), theirBlock (theirs);

                    const auto ourUp = oversampler.processSamplesUp (ourBlock);
                    const auto theirUp = reference.processSamplesUp (theirBlock);
                    ASSERT_EQ (ourUp.getNumSamples(), theirUp.getNumSamples());
                    ASSERT_EQ (ourUp.getNumChannels(), numChannels);

                    for (size_t channel = 0; channel < numChannels; ++channel)
                        for (size_t i = 0; i < ourUp.getNumSamples(); ++i)
                            largestDifference = juce::jmax (largestDifference, std::abs (ourUp.getSample ((int) channel, (int) i)
                                                                                         - theirUp.getSample ((int) channel, (int) i)));

                    shape (ourUp);
                    shape (theirUp);
                    oversampler.processSamplesDown (ourBlock);
                    reference.processSamplesDown (theirBlock);

                    for (int channel = 0; channel < (int) numChannels; ++channel)
                        for (int i = 0; i < length; ++i)
                            largestDifference = juce::jmax (largestDifference, std::abs (ours.getSample (channel, i) - theirs.getSample (channel, i)));
                }

                oversampler.reset();
                reference.reset();
            }

            EXPECT_LE (largestDifference, 1.0e-13);
        }
    }
}

TEST (HalfBandOversampler, DelaysAnImpulseByItsReportedLatency)
{
    for (size_t numStages = 1; numStages < 4; ++numStages)
    {
        SCOPED_TRACE (numStages);
        HalfBandOversampler oversampler (2, numStages);
        oversampler.prepare (256);

        juce::AudioBuffer<double> buffer (2, 256);
        buffer.clear();
        buffer.setSample (0, 0, 1.0);
        buffer.setSample (1, 0, -1.0);
        juce::dsp::AudioBlock<double> block (buffer);
        oversampler.processSamplesUp (block);
        oversampler.processSamplesDown (block);

        const auto peak = buffer.findMinMax (0, 0, 256).getEnd();
        int peakIndex = 0;

        for (int i = 0; i < 256; ++i)
            if (buffer.getSample (0, i) == peak)
                peakIndex = i;

        auto sum = 0.0;

        for (int i = 0; i < 256; ++i)
            sum += buffer.getSample (0, i);

        EXPECT_NEAR ((double) peakIndex, oversampler.getLatencyInSamples(), 1.0);
        EXPECT_NEAR (sum, 1.0, 1.0e-3); // unity gain at DC
        EXPECT_EQ (buffer.getSample (1, peakIndex), -peak);
    }
}
