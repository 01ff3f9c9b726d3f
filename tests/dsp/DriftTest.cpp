// The chain's drift, driven by a clock of the test's own and a fixed seed.

#include "helpers/TestChain.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int samplesPerMillisecond = 48;

    struct Mode
    {
        const char* name;
        float dualMono, mslr;
        bool stereoDualMono() const { return dualMono != 0.0f && mslr == 0.0f; }
    };

    const Mode modes[] { { "stereo dual mono", 1, 0 }, { "dual mono off", 0, 0 }, { "dual mono, MSLR 1", 1, 1 }, { "dual mono, MSLR 3", 1, 3 } };

    /** A chain whose clock moves by one millisecond per processed block. */
    struct DriftingChain : test_helpers::TestChain
    {
        // The clock starts far from zero: the first block fires every check.
        explicit DriftingChain (const Mode& mode, juce::int64 seed = 11)
            : TestChain ({ rate, samplesPerMillisecond, 2, "Main", test_helpers::DriftSetup { 1000, seed } })
        {
            set (pDualMonoButton, mode.dualMono);
            set (paramMslrSlider, mode.mslr);
            set (pHSActBtn, 1.0f);
            set (pHWSldr, 5.0f);
            prepare();
        }

        /** One block of one millisecond; the input is the same on both channels. */
        juce::AudioBuffer<double> step (double value = 0.0)
        {
            ++now;
            juce::AudioBuffer<double> block (2, samplesPerMillisecond);

            for (int i = 0; i < samplesPerMillisecond; ++i)
            {
                block.setSample (0, i, value * std::sin (0.1 * (double) (now * (juce::uint32) samplesPerMillisecond + (juce::uint32) i)));
                block.setSample (1, i, block.getSample (0, i));
            }

            chain.process (block);
            return block;
        }
    };

    /** The offsets a section was last given (left, right); the right 0 stands for "as left". */
    std::pair<float, float> frequencyOffsets (const MSIIR& section)
    {
        return { section.getFrequencyOffsetTarget (0), section.getFrequencyOffsetTarget (1) };
    }
} // namespace

TEST (Drift, TheFirstBlockFiresEveryCheck)
{
    DriftingChain drifting (modes[0]);
    drifting.step();

    const auto& chain = drifting.chain;
    EXPECT_NE (chain.getTremorSection().getFrequencyOffsetTarget (0), 0.0f);

    for (int band = 0; band < 3; ++band)
        EXPECT_NE (chain.getBandSection (band, 0).getFrequencyOffsetTarget (0), 0.0f) << band;

    EXPECT_NE (chain.getCrosstalkCutoffHz(), 60.0);
    EXPECT_NE (chain.getHighShelfCutoffHz(), (double) Globals::HSHigherFreqs[0]);
}

TEST (Drift, IntervalsAndValuesStayWithinTheirRanges)
{
    for (const auto& mode : modes)
    {
        SCOPED_TRACE (mode.name);
        DriftingChain drifting (mode);
        const auto& chain = drifting.chain;

        // When each stage last changed, and the intervals between its changes.
        std::map<std::string, juce::uint32> lastChange;
        std::map<std::string, std::vector<juce::uint32>> intervals;
        std::map<std::string, float> lastValue;

        const auto watch = [&] (const std::string& name, float value) {
            if (lastValue.count (name) != 0 && lastValue[name] != value)
            {
                if (lastChange.count (name) != 0)
                    intervals[name].push_back (drifting.now - lastChange[name]);
                lastChange[name] = drifting.now;
            }
            lastValue[name] = value;
        };

        const auto tremorBound = mode.mslr == 0.0f ? 0.0015f : 0.0003f;
        const float bandBounds[] { 0.000927f, 0.0015f, mode.stereoDualMono() ? 0.001f : 0.0015f };

        for (int block = 0; block < 6000; ++block)
        {
            drifting.step();

            const auto tremor = frequencyOffsets (chain.getTremorSection());
            EXPECT_LE (std::abs (tremor.first), tremorBound);
            EXPECT_EQ (tremor.second, tremor.first); // the right channel always takes the left value
            watch ("tremor", tremor.first);

            for (int band = 0; band < 3; ++band)
            {
                const auto [left, right] = frequencyOffsets (chain.getBandSection (band, 0));
                EXPECT_LE (std::abs (left), bandBounds[band]);
                EXPECT_LE (std::abs (right), bandBounds[band]);
                EXPECT_EQ (chain.getBandSection (band, 1).getFrequencyOffsetTarget (0), left); // cut follows main
                EXPECT_EQ (chain.getBandSection (band, 0).getGainOffsetTarget (0), left);
                EXPECT_EQ (chain.getBandSection (band, 0).getQOffsetTarget (1), right);

                if (! mode.stereoDualMono())
                {
                    EXPECT_EQ (left, right);
                }

                watch ("band" + std::to_string (band), left);
            }

            const auto crosstalkDeviation = chain.getCrosstalkCutoffHz() / 60.0 - 1.0;
            EXPECT_LE (std::abs (crosstalkDeviation), mode.stereoDualMono() ? 0.0310 : 0.0501);
            watch ("crosstalk", (float) chain.getCrosstalkCutoffHz());

            const auto shelfRatio = chain.getHighShelfCutoffHz() / (double) Globals::HSHigherFreqs[0];

            if (mode.stereoDualMono())
            {
                EXPECT_LE (std::abs (shelfRatio - 1.0), 0.0051);
                EXPECT_NEAR (chain.getAirCutoffHz() / (double) Globals::AirHigherFreqs[0], shelfRatio, 1.0e-5);
            }
            else
            {
                EXPECT_FLOAT_EQ ((float) chain.getHighShelfCutoffHz(), Globals::HSHigherFreqs[0]);
            }

            if (HasFailure())
                return;
        }

        // Intervals in whole milliseconds, as the one-millisecond blocks see them. An event that
        // draws the value already in force goes unseen and merges two intervals: none is shorter
        // than the range, and nearly all lie inside it.
        const auto checkIntervals = [&] (const std::string& name, juce::uint32 shortest, juce::uint32 longest) {
            size_t inside = 0;

            for (const auto interval : intervals[name])
            {
                EXPECT_GE (interval, shortest) << name;
                inside += interval <= longest ? 1 : 0;
            }

            EXPECT_GE ((double) inside, 0.97 * (double) intervals[name].size()) << name;
        };

        checkIntervals ("tremor", 48, 74);
        checkIntervals ("band0", 30, 31);
        checkIntervals ("band1", 30, 31);
        checkIntervals ("band2", 30, 31);
        checkIntervals ("crosstalk", 800, 886);

        EXPECT_GT (intervals["tremor"].size(), 50u);
        EXPECT_GT (intervals["band1"].size(), 150u);
        EXPECT_GE (intervals["crosstalk"].size(), 5u);
    }
}

TEST (Drift, BandsGetTheirOwnLeftAndRightValuesOnlyInStereoDualMono)
{
    DriftingChain drifting (modes[0]);
    int numDifferent = 0;

    for (int block = 0; block < 300; ++block)
    {
        drifting.step();
        const auto [left, right] = frequencyOffsets (drifting.chain.getBandSection (1, 0));
        numDifferent += left != right ? 1 : 0;
    }

    // A right draw that is not positive means "as left", so about half of the events differ.
    EXPECT_GT (numDifferent, 100);
}

TEST (Drift, IdenticalChannelsStayIdenticalUnlessStereoDualMono)
{
    // Left and right modes put the wet path on one side only, so they are left out here.
    for (const auto& mode : { modes[0], modes[1], modes[2], Mode { "dual mono, MSLR 2", 1, 2 } })
    {
        SCOPED_TRACE (mode.name);
        DriftingChain drifting (mode);
        drifting.chain.parameterChanged (pLBGainSldr, 9.0f); // steep bands make drift audible
        drifting.chain.parameterChanged (pMBGainSldr, -10.0f);
        drifting.chain.parameterChanged (pHBGainSldr, 12.0f);
        drifting.chain.parameterChanged (pTremorGainSldr, 100.0f);
        drifting.chain.parameterChanged (pHWSldr, 0.0f); // crosstalk mixes the channels anyway

        // The saturation stages' volume ramps (0.6 s) serve both channels in turn, and the
        // sections' offset ramps smooth every drift event: with them moving, the channels may differ
        // by rounding. Let the stage ramps land; what is compared is far above rounding.
        for (int block = 0; block < 700; ++block)
            drifting.step (0.5);

        double largestDifference = 0.0;

        for (int block = 0; block < 500; ++block)
        {
            const auto out = drifting.step (0.5);

            for (int i = 0; i < out.getNumSamples(); ++i)
                largestDifference = std::max (largestDifference, std::abs (out.getSample (0, i) - out.getSample (1, i)));
        }

        if (mode.stereoDualMono())
            EXPECT_GT (largestDifference, 1.0e-6);
        else
            EXPECT_LT (largestDifference, 1.0e-9);
    }
}

TEST (Drift, AChainThatIsNotProcessedDoesNotDrift)
{
    DriftingChain drifting (modes[0]);
    drifting.step();
    const auto before = drifting.chain.getTremorSection().getFrequencyOffsetTarget (0);

    drifting.chain.parameterChanged (pBypassBtn, 1.0f);

    for (int block = 0; block < 500; ++block)
        drifting.step();

    EXPECT_EQ (drifting.chain.getTremorSection().getFrequencyOffsetTarget (0), before);
}
