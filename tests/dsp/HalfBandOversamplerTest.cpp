#include "dsp/HalfBandOversampler.h"

#include "helpers/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <utility>
#include <vector>

namespace
{
    using JuceOversampling = juce::dsp::Oversampling<double>;
    using Runner = HalfBandOversampler::Runner;

    constexpr double tolerance = 1.0e-9;
    constexpr size_t maxBlock = 600;

    /** Block lengths run in turn: odd ones, one sample, the prepared maximum; the runners' tiles
        of 16 outputs and vectors of 4 leave every kind of remainder at some stage, and the long
        ones run in several chunks of 256 with a remainder (or none: 64 x4 at the x8 stage). */
    const std::vector<size_t> blockLengths { 1, 7, 96, 33, 64, 95, 2, 600, 17, 257, 513, 128 };

    struct Case
    {
        size_t factorLog2;
        size_t numChannels;      // channels the oversamplers hold
        size_t numBlockChannels; // channels of the blocks passed in
    };

    const Case cases[] {
        { 0, 1, 1 }, { 1, 1, 1 }, { 2, 1, 1 }, { 3, 1, 1 },
        { 0, 2, 2 }, { 1, 2, 2 }, { 2, 2, 2 }, { 3, 2, 2 },
        { 1, 2, 1 }, { 3, 2, 1 },
    };

    juce::dsp::AudioBlock<double> channelsOf (juce::AudioBuffer<double>& buffer, size_t numChannels, size_t start, size_t length)
    {
        return juce::dsp::AudioBlock<double> (buffer).getSubsetChannelBlock (0, numChannels).getSubBlock (start, length);
    }

    /** The largest difference between the blocks, which must have the same shape. */
    double largestDifference (const juce::dsp::AudioBlock<double>& a, const juce::dsp::AudioBlock<double>& b)
    {
        EXPECT_EQ (a.getNumChannels(), b.getNumChannels());
        EXPECT_EQ (a.getNumSamples(), b.getNumSamples());
        auto largest = 0.0;

        for (size_t channel = 0; channel < std::min (a.getNumChannels(), b.getNumChannels()); ++channel)
            for (size_t i = 0; i < std::min (a.getNumSamples(), b.getNumSamples()); ++i)
                largest = std::max (largest, std::abs (a.getSample ((int) channel, (int) i) - b.getSample ((int) channel, (int) i)));

        return largest;
    }

    /** A nonlinearity applied at the high rate, so that down-sampling sees more than the
        up-sampler's own output. */
    void distort (juce::dsp::AudioBlock<double>& block)
    {
        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            for (size_t i = 0; i < block.getNumSamples(); ++i)
                block.getChannelPointer (channel)[i] = std::tanh (3.0 * block.getChannelPointer (channel)[i]);
    }

    /** Runs the signal through both oversamplers block by block (resetting both halfway) and
        checks the up-sampled and down-sampled outputs. */
    void expectSameAsJuce (const Case& testCase, Runner runner, const juce::AudioBuffer<double>& signal)
    {
        JuceOversampling reference (testCase.numChannels, testCase.factorLog2, JuceOversampling::filterHalfBandFIREquiripple, true, false);
        HalfBandOversampler ours (testCase.numChannels, testCase.factorLog2, runner);
        reference.initProcessing (maxBlock);
        ours.initProcessing (maxBlock);

        EXPECT_EQ (ours.getLatencyInSamples(), reference.getLatencyInSamples());
        EXPECT_EQ (ours.getOversamplingFactor(), reference.getOversamplingFactor());
        EXPECT_EQ (ours.getNumChannels(), reference.numChannels);

        auto referenceBuffer = signal, ourBuffer = signal;
        const auto totalLength = (size_t) signal.getNumSamples();
        size_t start = 0;

        for (size_t block = 0; start < totalLength; ++block)
        {
            SCOPED_TRACE ("block " + std::to_string (block) + " at sample " + std::to_string (start));
            const auto length = std::min (blockLengths[block % blockLengths.size()], totalLength - start);

            if (block == 2 * blockLengths.size())
            {
                reference.reset();
                ours.reset();
            }

            auto referenceBlock = channelsOf (referenceBuffer, testCase.numBlockChannels, start, length);
            auto ourBlock = channelsOf (ourBuffer, testCase.numBlockChannels, start, length);

            auto referenceUp = reference.processSamplesUp (referenceBlock);
            auto ourUp = ours.processSamplesUp (ourBlock);
            EXPECT_LE (largestDifference (ourUp, referenceUp), tolerance) << "up-sampled";

            distort (referenceUp);
            distort (ourUp);
            reference.processSamplesDown (referenceBlock);
            ours.processSamplesDown (ourBlock);
            EXPECT_LE (largestDifference (ourBlock, referenceBlock), tolerance) << "down-sampled";

            start += length;
        }
    }
} // namespace

//==============================================================================
/** Every runner this build and processor have; the fallbacks are tested here as well. */
TEST (HalfBandOversampler, MatchesJuceOversamplingOnNoiseAndImpulses)
{
    for (const auto& [runner, name] : { std::pair (Runner::scalar, "scalar"), std::pair (Runner::vectors, "vectors"), std::pair (Runner::avx2, "avx2") })
    {
        SCOPED_TRACE (std::string ("runner ") + name);

        if (! HalfBandOversampler::isAvailable (runner))
        {
            std::cout << "runner " << name << " is not available here: not tested\n";
            continue;
        }

        juce::Random random (715);
        const auto length = 8 * (int) maxBlock;

        for (const auto& testCase : cases)
        {
            SCOPED_TRACE ("x" + std::to_string (1 << testCase.factorLog2) + ", " + std::to_string (testCase.numChannels) + " channels, blocks of "
                          + std::to_string (testCase.numBlockChannels));

            {
                SCOPED_TRACE ("noise");
                expectSameAsJuce (testCase, runner, test_helpers::makeNoise<double> ((int) testCase.numChannels, length, random));
            }
            {
                SCOPED_TRACE ("impulses");
                auto impulses = test_helpers::makeImpulse<double> ((int) testCase.numChannels, length);
                for (int i = 1000; i < length; i += 1000)
                    impulses.setSample (0, i, 1.0);
                expectSameAsJuce (testCase, runner, impulses);
            }
        }
    }
}

TEST (HalfBandOversampler, UsesTheFastestAvailableRunner)
{
    const auto fastest = HalfBandOversampler::fastestRunner();
    EXPECT_TRUE (HalfBandOversampler::isAvailable (fastest));
    EXPECT_TRUE (HalfBandOversampler::isAvailable (Runner::scalar));

    if (HalfBandOversampler::isAvailable (Runner::avx2))
    {
        EXPECT_EQ (fastest, Runner::avx2);
    }
    else if (HalfBandOversampler::isAvailable (Runner::vectors))
    {
        EXPECT_EQ (fastest, Runner::vectors);
    }
}
