// The clean round trip's single filter against JUCE's oversampler taken up and straight back down.

#include "dsp/CleanRoundTrip.h"

#include "helpers/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    using JuceOversampling = juce::dsp::Oversampling<double>;

    // Absolute limit on the largest sample difference between the two round trips, applied to
    // noise and to impulses alike.
    constexpr double tolerance = 1.0e-9;
    // Both engines are prepared for this block size, and no entry of blockLengths exceeds it, so
    // no block is longer than either engine was prepared for.
    constexpr size_t maxBlock = 96;
    // Lengths range from a single sample up to maxBlock, and they are cycled, so the state carried
    // from one block into the next is exercised after blocks of every kind. One cycle covers 428
    // samples.
    const std::vector<size_t> blockLengths { 1, 7, 96, 33, 64, 95, 2, 96, 17, 8, 9 };

    /** Runs signal through JUCE's round trip and ours block by block, resetting both once, and
        returns the largest difference of their outputs. */
    double largestDifferenceFromJuce (size_t factorLog2, const juce::AudioBuffer<double>& signal)
    {
        const auto numChannels = (size_t) signal.getNumChannels();
        // The JUCE reference is built at maximum quality and without rounding its latency to whole
        // samples.
        JuceOversampling reference (numChannels, factorLog2, JuceOversampling::filterHalfBandFIREquiripple, true, false);
        CleanRoundTrip ours;
        reference.initProcessing (maxBlock);
        ours.prepare (factorLog2, numChannels, maxBlock);

        // Each engine works in place on its own copy, so both start from the same input.
        auto referenceBuffer = signal, ourBuffer = signal;
        const auto totalLength = (size_t) signal.getNumSamples();
        auto largest = 0.0;
        size_t start = 0;

        for (size_t block = 0; start < totalLength; ++block)
        {
            // The final block is cut to whatever remains: for the 3840-sample signals of the first
            // test, the ninth cycle stops after 416 of its 428 samples.
            const auto length = std::min (blockLengths[block % blockLengths.size()], totalLength - start);

            // Both engines are reset once, at block 22, which is after two full cycles (sample
            // 856), so resetting mid-stream must bring both back to matching states.
            if (block == 2 * blockLengths.size())
            {
                reference.reset();
                ours.reset();
            }

            auto referenceBlock = juce::dsp::AudioBlock<double> (referenceBuffer).getSubBlock (start, length);
            auto ourBlock = juce::dsp::AudioBlock<double> (ourBuffer).getSubBlock (start, length);
            // The reference goes up and straight back down on the same block, which matches what a
            // single call to ours.process does.
            reference.processSamplesUp (referenceBlock);
            reference.processSamplesDown (referenceBlock);
            ours.process (ourBlock);

            for (size_t channel = 0; channel < numChannels; ++channel)
                for (size_t i = 0; i < length; ++i)
                    largest = std::max (largest, std::abs (ourBlock.getSample ((int) channel, (int) i) - referenceBlock.getSample ((int) channel, (int) i)));

            start += length;
        }

        return largest;
    }
} // namespace

TEST (CleanRoundTrip, MatchesJuceOversamplingUpAndDownOnNoiseAndImpulses)
{
    juce::Random random (715);
    const auto length = 40 * (int) maxBlock;

    for (size_t factorLog2 = 0; factorLog2 <= 3; ++factorLog2)
        for (const int numChannels : { 1, 2 })
        {
            SCOPED_TRACE ("x" + std::to_string (1 << factorLog2) + ", " + std::to_string (numChannels) + " channels");
            EXPECT_LE (largestDifferenceFromJuce (factorLog2, test_helpers::makeNoise<double> (numChannels, length, random)), tolerance) << "noise";

            auto impulses = test_helpers::makeImpulse<double> (numChannels, length);
            // Adds impulses on the last channel at samples 1000, 2000 and 3000 of the 3840.
            for (int i = 1000; i < length; i += 1000)
                impulses.setSample (numChannels - 1, i, 1.0);
            EXPECT_LE (largestDifferenceFromJuce (factorLog2, impulses), tolerance) << "impulses";
        }
}

TEST (CleanRoundTrip, ItsTapsAreTheTripsImpulseResponseWithItsLatencyAtThePeak)
{
    for (size_t factorLog2 = 1; factorLog2 <= 3; ++factorLog2)
    {
        SCOPED_TRACE ("x" + std::to_string (1 << factorLog2));
        CleanRoundTrip trip;
        trip.prepare (factorLog2, 1, maxBlock);
        const auto& taps = trip.getTaps();
        ASSERT_GT (taps.size(), 1u);

        HalfBandOversampler oversampler (1, factorLog2);
        // On ties, max_element returns the first of the equal peaks.
        const auto peak = std::max_element (taps.begin(), taps.end()) - taps.begin();
        EXPECT_NEAR ((double) peak, oversampler.getLatencyInSamples(), 0.5);
        EXPECT_NE (taps.back(), 0.0); // no silent tail
    }
}
