/*
 * Checks a per-channel filter section by feeding it impulses, silent blocks or sines and measuring
 * magnitudes with the response helpers. Expected values come from analog prototypes seen through
 * the bilinear warping, or from hand-worked ramp arithmetic. The helpers below fix the order every
 * test needs: prepare, set targets, process silence until the ramps land, then take an impulse
 * response. Further tests cover the setter rules, clamps, offset scaling, non-finite values,
 * bypass, channel counts, setters called from another thread, and the series-pair path that runs
 * loaded sections two lanes at a time.
 */
#include "dsp/MSIIR.h"

#include "helpers/ResponseMeasurement.h"
#include "helpers/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace
{
    using Type = MSIIR::FilterType;

    // Builds the text shown in SCOPED_TRACE messages, so a failing case names its type.
    const char* nameOf (Type type)
    {
        switch (type)
        {
            case MSIIR::FirstOrderLowPass:  return "FirstOrderLowPass";
            case MSIIR::LowPass:            return "LowPass";
            case MSIIR::FirstOrderHighPass: return "FirstOrderHighPass";
            case MSIIR::HighPass:           return "HighPass";
            case MSIIR::Peak:               return "Peak";
            case MSIIR::BandPass:           return "BandPass";
            case MSIIR::MatchedPeak:        return "MatchedPeak";
            case MSIIR::LowShelf:           return "LowShelf";
            case MSIIR::HighShelf:          return "HighShelf";
        }

        // Reached only for a value outside the listed enumerators.
        return "?";
    }

    /** The analog prototype of each bilinear design, seen through the bilinear frequency warping. */
    double analogMagnitude (Type type, double designHz, double q, double gain, double frequencyHz, double sampleRate)
    {
        // Mirrors the section's 2 Hz design floor for these three types, which the
        // peaks-and-shelves test below checks. Without it the reference would disagree below 2 Hz.
        if (type == MSIIR::Peak || type == MSIIR::LowShelf || type == MSIIR::HighShelf)
            designHz = std::max (designHz, 2.0);

        // s is purely imaginary: the probe frequency relative to the design frequency after the
        // helper's warping. Every prototype below therefore has its corner at s = j.
        const response::Complex s { 0.0, response::warpedRatio (frequencyHz, designHz, sampleRate) };
        // Peak and shelves take a = sqrt(gain). For example, a Peak with gain 4 gives a = 2, and
        // at s = j the ratio is (j a/q) / (j/(a q)) = a^2 = 4, so the centre gain equals the gain.
        const auto a = std::sqrt (gain);
        const auto sqrtA = std::sqrt (a);

        switch (type)
        {
            case MSIIR::FirstOrderLowPass:  return std::abs (1.0 / (s + 1.0));
            case MSIIR::FirstOrderHighPass: return std::abs (s / (s + 1.0));
            case MSIIR::LowPass:            return std::abs (1.0 / (s * s + s / q + 1.0));
            case MSIIR::HighPass:           return std::abs (s * s / (s * s + s / q + 1.0));
            case MSIIR::BandPass:           return std::abs ((s / q) / (s * s + s / q + 1.0));
            case MSIIR::Peak:               return std::abs ((s * s + s * a / q + 1.0) / (s * s + s / (a * q) + 1.0));
            // At s = 0 this is a * a / 1 = gain, and it tends to 1 as s grows. The high shelf
            // below mirrors it and tends to a * a = gain at high frequencies.
            case MSIIR::LowShelf:           return std::abs (a * (s * s + sqrtA / q * s + a) / (a * s * s + sqrtA / q * s + 1.0));
            case MSIIR::HighShelf:          return std::abs (a * (a * s * s + sqrtA / q * s + 1.0) / (s * s + sqrtA / q * s + a));
            // MatchedPeak has no bilinear prototype, so it falls through to 0. No test compares it
            // against this function.
            case MSIIR::MatchedPeak:        break;
        }

        return 0.0;
    }

    void processSilence (MSIIR& section, int numBlocks, int blockSize = 64, int numChannels = 2)
    {
        juce::AudioBuffer<double> buffer (numChannels, blockSize);

        for (int i = 0; i < numBlocks; ++i)
        {
            // Cleared each block so that only the ramps and the filter state advance, with no
            // input.
            buffer.clear();
            section.process (buffer);
        }
    }

    /** Processes silent blocks until channel 0's effective frequency equals target; returns the
        number of blocks, or -1 after maxBlocks. */
    int blocksUntilFrequency (MSIIR& section, float targetHz, int blockSize, int maxBlocks = 100000)
    {
        // Two channels regardless of the section's preparation. The exact float comparison stops
        // only once a ramp has landed precisely on its target, so a count of 1 means the first
        // block already finished it.
        juce::AudioBuffer<double> buffer (2, blockSize);

        for (int blocks = 1; blocks <= maxBlocks; ++blocks)
        {
            buffer.clear();
            section.process (buffer);

            if (section.getEffectiveFrequencyHz (0) == targetHz)
                return blocks;
        }

        return -1;
    }

    /** Prepares a section and lets its ramps land on the given values, the same on both channels. */
    void prepareSettled (MSIIR& section, float frequencyHz, float q, float gain, int factor = 1)
    {
        // A right-hand value of -1 makes channel 1 copy channel 0, as the setter test shows.
        section.prepare ({ 48000.0, 512, 2 }, factor);
        section.setFilterFreq (frequencyHz, -1.0f);
        section.setQValue (q, -1.0f);
        section.setQGain (gain, -1.0f);
        // Twenty blocks of 64 samples exceed the 6 blocks that value ramps need at 48 kHz with
        // factor 1, by the ramp test's arithmetic.
        processSilence (section, 20);
    }

    juce::AudioBuffer<double> impulseResponse (MSIIR& section, int numSamples, int numChannels = 2)
    {
        // Starts from a unit impulse at sample 0, so the returned buffer is the impulse response
        // of whatever design is installed.
        auto buffer = test_helpers::makeImpulse<double> (numChannels, numSamples);
        section.process (buffer);
        return buffer;
    }

    constexpr double rate = 48000.0;
} // namespace

//==============================================================================
TEST (MSIIR, EveryBilinearTypeMatchesItsAnalogPrototypeAtNamedFrequencies)
{
    struct Case
    {
        Type type;
        float frequencyHz, q, gain;
    };

    const Case cases[] {
        { MSIIR::FirstOrderLowPass, 1000.0f, 0.707f, 1.0f },
        { MSIIR::LowPass, 2000.0f, 0.707f, 1.0f },
        { MSIIR::LowPass, 500.0f, 3.0f, 1.0f },
        { MSIIR::FirstOrderHighPass, 300.0f, 0.707f, 1.0f },
        { MSIIR::HighPass, 80.0f, 0.707f, 1.0f },
        { MSIIR::HighPass, 5000.0f, 2.0f, 1.0f },
        { MSIIR::Peak, 1000.0f, 1.5f, 4.0f },
        { MSIIR::Peak, 6000.0f, 0.5f, 0.25f },
        { MSIIR::BandPass, 1200.0f, 2.0f, 1.0f },
        { MSIIR::LowShelf, 200.0f, 0.707f, 3.0f },
        { MSIIR::HighShelf, 8000.0f, 0.707f, 0.3f },
    };

    for (const auto& c : cases)
    {
        // Channel 1 gets its own frequency, to show both channels' filters.
        const float frequencies[] { c.frequencyHz, 1.5f * c.frequencyHz };

        MSIIR section (c.type);
        section.prepare ({ rate, 512, 2 }, 1);
        section.setFilterFreq (frequencies[0], frequencies[1]);
        section.setQValue (c.q, -1.0f);
        section.setQGain (c.gain, -1.0f);
        // Lets all ramps land before the impulse, so the design measured is the final one.
        processSilence (section, 20);

        // 16384 samples, enough for these designs to decay before the magnitude is measured.
        const auto ir = impulseResponse (section, 1 << 14);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto f0 = (double) frequencies[channel];
            SCOPED_TRACE (testing::Message() << nameOf (c.type) << " at " << f0 << " Hz, Q " << c.q << ", gain " << c.gain
                                             << ", channel " << channel);
            // Asserted first, so that a ramp still moving is reported as such and not as a
            // response mismatch.
            ASSERT_EQ (section.getEffectiveFrequencyHz (channel), frequencies[channel]);

            const auto samples = response::channelOf (ir, channel);

            // The probes include 23900 Hz, just under Nyquist at 48 kHz, where bilinear warping
            // departs most from the unwarped response.
            for (auto f : { 20.0, 100.0, f0 / 2.0, f0, 2.0 * f0, 10000.0, 20000.0, 23900.0 })
            {
                const auto expectedDb = response::toDecibels (analogMagnitude (c.type, f0, c.q, c.gain, f, rate));
                const auto measuredDb = response::toDecibels (response::magnitudeAt (samples, f, rate));
                // Tolerance of 1e-4 dB plus a relative part. For example, an expected -60 dB
                // allows 1e-4 + 6e-4 = 7e-4 dB.
                EXPECT_NEAR (measuredDb, expectedDb, 1.0e-4 + 1.0e-5 * std::abs (expectedDb)) << f << " Hz";
            }
        }
    }
}

TEST (MSIIR, MatchedPeakSectionHasItsGainAtTheCentreAndClampsQAndGain)
{
    struct Case
    {
        float frequencyHz, q, gain;
        double expectedGain;
    };

    // The cases pin down the clamps: Q below 1 becomes 1, and gain is held to the range 0.01 to 5.
    const Case cases[] {
        { 1000.0f, 2.0f, 2.0f, 2.0 },
        { 1000.0f, 0.707f, 2.0f, 2.0 }, // Q clamped to 1
        { 3000.0f, 1.0f, 8.0f, 5.0 },   // gain clamped to 5
        { 3000.0f, 1.0f, 0.001f, 0.01 }, // gain clamped to 0.01
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.frequencyHz << " Hz, Q " << c.q << ", gain " << c.gain);
        MSIIR section (MSIIR::MatchedPeak);
        prepareSettled (section, c.frequencyHz, c.q, c.gain);

        const auto ir = impulseResponse (section, 1 << 15);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto samples = response::channelOf (ir, channel);
            EXPECT_NEAR (response::magnitudeAt (samples, c.frequencyHz, rate), c.expectedGain, 1.0e-5 * c.expectedGain);
            // The matched peak keeps unity gain at DC whatever its centre gain.
            EXPECT_NEAR (response::magnitudeAt (samples, 0.0, rate), 1.0, 1.0e-6);
        }
    }

    // A clamped Q of 1 is the same section as Q 1.
    MSIIR clamped (MSIIR::MatchedPeak), one (MSIIR::MatchedPeak);
    // A Q of 0.3 is below the clamp of 1, so the two sections must produce the same impulse
    // response to 1e-12.
    prepareSettled (clamped, 1000.0f, 0.3f, 2.0f);
    prepareSettled (one, 1000.0f, 1.0f, 2.0f);
    const auto clampedIr = response::channelOf (impulseResponse (clamped, 4096), 0);
    const auto oneIr = response::channelOf (impulseResponse (one, 4096), 0);

    for (size_t i = 0; i < clampedIr.size(); ++i)
        ASSERT_NEAR (clampedIr[i], oneIr[i], 1.0e-12) << i;
}

//==============================================================================
TEST (MSIIR, SettersGiveChannelOneTheLeftValueUnlessTheRightOneIsAboveZero)
{
    MSIIR section (MSIIR::Peak);

    // A frequency of 0 becomes the 5 Hz floor, and -1 on the right copies the left value to
    // channel 1.
    section.setFilterFreq (0.0f, -1.0f);
    EXPECT_EQ (section.getFrequencyTargetHz (0), 5.0f);
    EXPECT_EQ (section.getFrequencyTargetHz (1), 5.0f);

    section.setFilterFreq (1000.0f, 2000.0f);
    EXPECT_EQ (section.getFrequencyTargetHz (0), 1000.0f);
    EXPECT_EQ (section.getFrequencyTargetHz (1), 2000.0f);

    // The floor applies to the left value too: -20 becomes 5. The right value 300 is above zero,
    // so channel 1 takes it.
    section.setFilterFreq (-20.0f, 300.0f);
    EXPECT_EQ (section.getFrequencyTargetHz (0), 5.0f);
    EXPECT_EQ (section.getFrequencyTargetHz (1), 300.0f);

    // Q targets are not clamped by the setter, unlike frequency; -3 is stored as given.
    section.setQValue (-3.0f, -1.0f);
    EXPECT_EQ (section.getQTarget (0), -3.0f);
    EXPECT_EQ (section.getQTarget (1), -3.0f);

    // A right value of exactly 0 is not above zero, so channel 1 copies the left 0.5.
    section.setQGain (0.5f, 0.0f);
    EXPECT_EQ (section.getGainTarget (0), 0.5f);
    EXPECT_EQ (section.getGainTarget (1), 0.5f);

    // A negative left gain is kept, and a right gain above zero gives channel 1 its own value.
    section.setQGain (-2.0f, 3.0f);
    EXPECT_EQ (section.getGainTarget (0), -2.0f);
    EXPECT_EQ (section.getGainTarget (1), 3.0f);

    struct OffsetCase
    {
        float left, right, expectedLeft, expectedRight;
    };

    // The three offset setters follow the same rule: the right value is used only when it is above
    // zero, and a negative left value is kept.
    const OffsetCase offsetCases[] {
        { 0.25f, -0.5f, 0.25f, 0.25f },
        { 0.25f, 0.0f, 0.25f, 0.25f },
        { 0.25f, 0.5f, 0.25f, 0.5f },
        { -0.1f, -0.2f, -0.1f, -0.1f },
    };

    for (const auto& c : offsetCases)
    {
        SCOPED_TRACE (testing::Message() << c.left << ", " << c.right);
        section.setFilterFreqRand (c.left, c.right);
        section.setFilterQValueRand (c.left, c.right);
        section.setFilterQGainRand (c.left, c.right);

        // Pointers to member getters let one loop check all three offset targets with the same
        // expectations.
        for (auto getter : { &MSIIR::getFrequencyOffsetTarget, &MSIIR::getQOffsetTarget, &MSIIR::getGainOffsetTarget })
        {
            EXPECT_EQ ((section.*getter) (0), c.expectedLeft);
            EXPECT_EQ ((section.*getter) (1), c.expectedRight);
        }
    }

    // Targets are kept as given, even when they are not finite.
    section.setQValue (std::numeric_limits<float>::quiet_NaN(), -1.0f);
    EXPECT_TRUE (std::isnan (section.getQTarget (0)));
}

TEST (MSIIR, OffsetsScaleTheirValuesOnEachChannel)
{
    MSIIR section (MSIIR::Peak);
    // Factor 8 makes the value ramps land within one block. With offset smoothing off, the offsets
    // take effect at the next block, so two blocks settle everything.
    section.prepare ({ rate, 512, 2 }, 8);
    section.setOffsetSmoothing (false);
    section.setFilterFreq (1000.0f, 2000.0f);
    section.setQValue (2.0f, -1.0f);
    section.setQGain (2.0f, -1.0f);
    section.setFilterFreqRand (0.25f, 0.5f);
    section.setFilterQValueRand (0.1f, -1.0f);
    section.setFilterQGainRand (0.5f, 0.0f);
    processSilence (section, 2);

    // Offsets scale as value times (1 + offset): 1000 x 1.25 = 1250 on channel 0 and 2000 x 1.5 =
    // 3000 on channel 1.
    EXPECT_FLOAT_EQ (section.getEffectiveFrequencyHz (0), 1250.0f);
    EXPECT_FLOAT_EQ (section.getEffectiveFrequencyHz (1), 3000.0f);
    // Q 2 x 1.1 = 2.2 on both channels, because the right offset -1 copies the left 0.1.
    EXPECT_FLOAT_EQ (section.getEffectiveQ (0), 2.2f);
    EXPECT_FLOAT_EQ (section.getEffectiveQ (1), 2.2f);
    // Gain 2 x 1.5 = 3 on both channels, because the right offset 0 copies the left 0.5.
    EXPECT_FLOAT_EQ (section.getEffectiveGain (0), 3.0f);
    EXPECT_FLOAT_EQ (section.getEffectiveGain (1), 3.0f);

    // The response follows the effective values.
    const auto ir = impulseResponse (section, 1 << 14);
    const auto left = response::channelOf (ir, 0), right = response::channelOf (ir, 1);
    // A Peak reaches its gain at its centre, so each channel shows gain 3 at its own scaled
    // frequency.
    EXPECT_NEAR (response::magnitudeAt (left, 1250.0, rate), 3.0, 1.0e-6);
    EXPECT_NEAR (response::magnitudeAt (right, 3000.0, rate), 3.0, 1.0e-6);
}

//==============================================================================
TEST (MSIIR, ValueRampsCompleteAfterTheBlocksTheirLengthAndPerBlockAdvanceGive)
{
    // Ramp length floor (rate x 0.001) steps; advance floor (rate x 0.0001 x 2^factor) steps per
    // block, with 0.0001 and 0.001 in single precision; the block length plays no part. A factor
    // of 0 keeps the one an earlier prepare stored.
    struct Case
    {
        double sampleRate;
        int earlierFactor, factor, blockSize, expectedBlocks;
    };

    // Sentinel meaning "call prepare only once".
    constexpr int noEarlierPrepare = -1;

    // Worked example: 48000 Hz with factor 1 gives 48 steps and an advance of floor(9.6) = 9 per
    // block, so ceil(48 / 9) = 6 blocks. At 50000 Hz the single-precision product is just under 5,
    // giving 4 per block and ceil(50 / 4) = 13 blocks.
    const Case cases[] {
        { 44100.0, noEarlierPrepare, 0, 64, 11 },   // 44 steps, 4 per block
        { 44100.0, noEarlierPrepare, 0, 1024, 11 },
        { 44100.0, noEarlierPrepare, 0, 7, 11 },
        { 44100.0, noEarlierPrepare, 8, 64, 1 },    // 1128 per block
        { 44100.0, noEarlierPrepare, 1, 64, 6 },    // 8 per block
        { 44100.0, noEarlierPrepare, 2, 64, 3 },    // 17 per block
        { 48000.0, noEarlierPrepare, 1, 64, 6 },    // 48 steps, 9 per block (9.5999997)
        { 96000.0, noEarlierPrepare, 2, 32, 3 },    // 96 steps, 38 per block
        { 50000.0, noEarlierPrepare, 0, 64, 13 },   // 50 steps, 4 per block (4.9999999 in single precision)
        { 192000.0, noEarlierPrepare, 0, 64, 11 },  // 192 steps, 19 per block
        { 44100.0, 8, 0, 64, 1 },                   // factor 8 kept
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, factor " << c.factor << " after " << c.earlierFactor
                                         << ", blocks of " << c.blockSize);
        MSIIR section (MSIIR::Peak);

        // Prepared with the earlier factor first, so the second prepare's factor 0 can show that
        // it keeps the stored factor.
        if (c.earlierFactor != noEarlierPrepare)
            section.prepare ({ c.sampleRate, 1024, 2 }, c.earlierFactor);

        section.prepare ({ c.sampleRate, 1024, 2 }, c.factor);
        section.setFilterFreq (1000.0f, -1.0f);
        section.setQValue (2.0f, -1.0f);
        section.setQGain (2.0f, -1.0f);

        EXPECT_EQ (blocksUntilFrequency (section, 1000.0f, c.blockSize), c.expectedBlocks);
        // Q and gain ramps share the frequency ramp's length, so they have landed in the same
        // block count. Gain is checked on channel 1 to cover the copied right channel.
        EXPECT_EQ (section.getEffectiveQ (0), 2.0f);
        EXPECT_EQ (section.getEffectiveGain (1), 2.0f);
    }
}

TEST (MSIIR, OffsetsReachFullEffectAfterTheirRampLengthOrAtTheNextBlockWhenUnsmoothed)
{
    // Offset ramps: floor (rate x 0.2) steps, floor (rate x 0.0001 x 2^factor) per block (double).
    struct Case
    {
        double sampleRate;
        int factor;
        bool smoothed;
        int blockSize, expectedBlocks;
    };

    // Worked example: 48000 Hz with factor 3 gives 9600 steps and floor(4.8 x 8) = 38 per block,
    // so ceil(9600 / 38) = 253 blocks. Blocks of one sample show that the advance is counted per
    // block, not per sample.
    const Case cases[] {
        { 44100.0, 0, true, 1, 2205 }, // 8820 steps, 4 per block
        { 50000.0, 0, true, 1, 2000 }, // 10000 steps, 5 per block (the value ramps take 4)
        { 48000.0, 3, true, 1, 253 },  // 9600 steps, 38 per block
        { 44100.0, 8, true, 1, 8 },    // 8820 steps, 1128 per block
        { 44100.0, 0, false, 64, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, factor " << c.factor << (c.smoothed ? ", smoothed" : ", unsmoothed"));
        MSIIR section (MSIIR::LowPass);
        section.prepare ({ c.sampleRate, 512, 2 }, c.factor);
        section.setFilterFreq (1000.0f, -1.0f);
        // Waits for the value ramp first, so the count below measures the offset ramp alone.
        ASSERT_GT (blocksUntilFrequency (section, 1000.0f, c.blockSize), 0);

        if (! c.smoothed)
            section.setOffsetSmoothing (false); // offsets are smoothed unless told otherwise

        section.setFilterFreqRand (0.25f, -1.0f);
        // The target is 1000 x (1 + 0.25) = 1250.
        EXPECT_EQ (blocksUntilFrequency (section, 1250.0f, c.blockSize), c.expectedBlocks);
    }
}

TEST (MSIIR, FrequenciesAtOrAboveTheLimitAreDesignedAtTheLimit)
{
    for (auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (sampleRate);
        // The frequency limit is 0.476 of the sample rate, rounded to float, and compared exactly
        // below.
        const auto limitHz = (float) (0.476 * sampleRate);

        MSIIR section (MSIIR::LowPass);
        section.prepare ({ sampleRate, 512, 2 }, 8);
        // The left value, 0.49 of the rate, lies above the limit. The right value, 0.3 of the
        // rate, lies below it and must pass through unchanged.
        section.setFilterFreq ((float) (0.49 * sampleRate), (float) (0.3 * sampleRate));
        section.setQValue (0.707f, -1.0f);
        processSilence (section, 4);

        // The reported effective frequency is already the clamped one, not the requested 0.49 of
        // the rate.
        EXPECT_EQ (section.getEffectiveFrequencyHz (0), limitHz);
        EXPECT_EQ (section.getEffectiveFrequencyHz (1), (float) (0.3 * sampleRate));

        const auto left = response::channelOf (impulseResponse (section, 1 << 13), 0);

        for (auto f : { 1000.0, 0.25 * sampleRate, (double) limitHz, 0.49 * sampleRate })
        {
            // The reference is designed at the limit, and it also matches at 0.49 of the rate,
            // above the limit.
            const auto expected = analogMagnitude (MSIIR::LowPass, limitHz, 0.707f, 1.0, f, sampleRate);
            EXPECT_NEAR (response::magnitudeAt (left, f, sampleRate), expected, 1.0e-7) << f;
        }
    }
}

TEST (MSIIR, APeakOfUnityGainIsTheIdentity)
{
    MSIIR section (MSIIR::Peak);
    // With gain 1, a = 1 and the Peak's numerator equals its denominator, so the section must pass
    // the impulse unchanged to 1e-15.
    prepareSettled (section, 1000.0f, 2.0f, 1.0f);

    const auto ir = impulseResponse (section, 1024);

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_NEAR (ir.getSample (channel, 0), 1.0, 1.0e-15);

        for (int i = 1; i < 1024; ++i)
            ASSERT_NEAR (ir.getSample (channel, i), 0.0, 1.0e-15) << i;
    }
}

TEST (MSIIR, PeaksAndShelvesBelowTwoHertzAreDesignedAtTwoHertz)
{
    for (auto type : { MSIIR::Peak, MSIIR::LowShelf, MSIIR::HighShelf })
    {
        SCOPED_TRACE (nameOf (type));
        MSIIR atOne (type), atTwo (type);
        prepareSettled (atOne, 1.0f, 1.0f, 2.0f);
        prepareSettled (atTwo, 2.0f, 1.0f, 2.0f);
        // The effective frequency still reports 1 Hz, so the 2 Hz floor is applied only in the
        // design.
        ASSERT_EQ (atOne.getEffectiveFrequencyHz (0), 1.0f);

        // 131072 samples, because a 2 Hz design decays slowly enough to affect measurements at a
        // few hertz.
        const auto one = response::channelOf (impulseResponse (atOne, 1 << 17), 0);
        const auto two = response::channelOf (impulseResponse (atTwo, 1 << 17), 0);

        for (size_t i = 0; i < 4096; ++i)
            ASSERT_NEAR (one[i], two[i], 1.0e-15) << i;

        for (auto f : { 1.0, 2.0, 4.0 })
            EXPECT_NEAR (response::magnitudeAt (one, f, rate), analogMagnitude (type, 2.0, 1.0, 2.0, f, rate), 1.0e-4) << f;
    }
}

//==============================================================================
TEST (MSIIR, NonFiniteCoefficientsAreNeverInstalled)
{
    // A gain of 0 or below gives a Peak an infinite a0 and a NaN a2: the previous design stays.
    // (Factor 8: the ramp lands within one block, so no design in between is installed.)
    MSIIR section (MSIIR::Peak);
    // Starts from a settled gain-2 design, which must survive the bad gains below.
    prepareSettled (section, 1000.0f, 2.0f, 2.0f, 8);

    for (auto badGain : { 0.0f, -1.0f })
    {
        SCOPED_TRACE (badGain);
        section.setQGain (badGain, -1.0f);
        processSilence (section, 20);

        const auto ir = impulseResponse (section, 1 << 14);

        for (int i = 0; i < ir.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (ir.getSample (0, i))) << i;

        // The centre gain is still 2, showing the earlier design stayed in place.
        EXPECT_NEAR (response::magnitudeAt (response::channelOf (ir, 0), 1000.0, rate), 2.0, 1.0e-6);
    }

    // A non-finite Q target is kept as given; the design stays until a finite value lands.
    MSIIR lowPass (MSIIR::LowPass);
    prepareSettled (lowPass, 1000.0f, 0.707f, 1.0f);

    lowPass.setQValue (std::numeric_limits<float>::quiet_NaN(), -1.0f);
    processSilence (lowPass, 20);
    const auto kept = response::channelOf (impulseResponse (lowPass, 1 << 13), 0);
    // Measured against Q 0.707, the value in place before the NaN.
    EXPECT_NEAR (response::magnitudeAt (kept, 1000.0, rate), analogMagnitude (MSIIR::LowPass, 1000.0, 0.707f, 1.0, 1000.0, rate), 1.0e-7);

    lowPass.setQValue (3.0f, -1.0f);
    processSilence (lowPass, 20);
    // Clears the filter state left by the silent blocks, so the impulse response starts from rest.
    lowPass.reset();
    const auto recovered = response::channelOf (impulseResponse (lowPass, 1 << 13), 0);
    // Once a finite Q lands, the section designs again and follows Q 3.
    EXPECT_NEAR (response::magnitudeAt (recovered, 1000.0, rate), analogMagnitude (MSIIR::LowPass, 1000.0, 3.0, 1.0, 1000.0, rate), 1.0e-6);
}

TEST (MSIIR, ANonFiniteInputDoesNotPoisonLaterBlocks)
{
    for (auto type : { MSIIR::LowPass, MSIIR::MatchedPeak, MSIIR::FirstOrderHighPass })
    {
        SCOPED_TRACE (nameOf (type));
        MSIIR section (type);
        // Factor 1 at 48 kHz, with no silence processed first, so the ramps are still moving while
        // the non-finite samples pass through.
        section.prepare ({ rate, 512, 2 }, 1);
        section.setFilterFreq (1000.0f, -1.0f);
        section.setQGain (2.0f, -1.0f);

        auto poisoned = test_helpers::makeSine<double> (2, 64, 440.0, rate);
        // NaN on channel 0 and infinity on channel 1, so each channel's recovery is tested
        // separately.
        poisoned.setSample (0, 5, std::numeric_limits<double>::quiet_NaN());
        poisoned.setSample (1, 9, std::numeric_limits<double>::infinity());
        section.process (poisoned);

        // The four following blocks of clean sine must all come out finite on both channels.
        for (int block = 0; block < 4; ++block)
        {
            auto next = test_helpers::makeSine<double> (2, 64, 440.0, rate);
            section.process (next);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 64; ++i)
                    ASSERT_TRUE (std::isfinite (next.getSample (channel, i))) << channel << ", " << i;
        }
    }
}

//==============================================================================
TEST (MSIIR, ABypassedSectionLeavesTheBufferAloneWhileItsRampsMove)
{
    MSIIR section (MSIIR::LowPass);
    // At 44100 Hz with factor 0, a value ramp takes 11 blocks, which matches the loop count below.
    section.prepare ({ 44100.0, 512, 2 }, 0);
    section.setBypassed (true);
    section.setFilterFreq (1000.0f, -1.0f);

    for (int block = 0; block < 11; ++block)
    {
        auto buffer = test_helpers::makeSine<double> (2, 64, 5000.0, 44100.0);
        const auto copy = buffer;
        // A bypassed section must leave every sample bit-identical while its ramps still advance.
        section.process (buffer);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (buffer.getSample (channel, i), copy.getSample (channel, i));
    }

    // The ramp finished during bypass, so the design is already at 1000 Hz when bypass ends.
    EXPECT_EQ (section.getEffectiveFrequencyHz (0), 1000.0f);

    section.setBypassed (false);
    // Clears the state before the impulse, so the measured response belongs to the final design
    // alone.
    section.reset();
    const auto ir = response::channelOf (impulseResponse (section, 1 << 13), 0);
    // The reference takes Q 0.707 although no Q was set here, so the test relies on that being the
    // section's starting Q.
    EXPECT_NEAR (response::magnitudeAt (ir, 5000.0, 44100.0), analogMagnitude (MSIIR::LowPass, 1000.0, 0.707f, 1.0, 5000.0, 44100.0), 1.0e-7);
}

TEST (MSIIR, AOneChannelBufferUsesChannelZerosFilterAndFurtherChannelsAreUntouched)
{
    MSIIR section (MSIIR::HighPass);
    section.prepare ({ rate, 512, 2 }, 1);
    section.setFilterFreq (1000.0f, 4000.0f);
    // Settles the ramps using one-channel blocks.
    processSilence (section, 20, 64, 1);

    const auto mono = response::channelOf (impulseResponse (section, 1 << 13, 1), 0);
    // Compared against 1000 Hz, channel 0's frequency and not channel 1's 4000 Hz, so a
    // one-channel buffer runs through channel 0's filter.
    EXPECT_NEAR (response::magnitudeAt (mono, 1000.0, rate), analogMagnitude (MSIIR::HighPass, 1000.0, 0.707f, 1.0, 1000.0, rate), 1.0e-7);

    section.reset();
    // A third channel lies beyond the two prepared, so its impulse must come out unchanged.
    const auto three = impulseResponse (section, 64, 3);
    EXPECT_EQ (three.getSample (2, 0), 1.0);

    for (int i = 1; i < 64; ++i)
        EXPECT_EQ (three.getSample (2, i), 0.0);
}

TEST (MSIIR, SettersFromAnotherThreadNeverDisturbProcessing)
{
    for (auto type : { MSIIR::LowPass, MSIIR::Peak, MSIIR::MatchedPeak, MSIIR::HighShelf, MSIIR::BandPass })
    {
        SCOPED_TRACE (nameOf (type));
        MSIIR section (type);
        // Factor 2 with 64-sample blocks lets the randomly changing targets reach the design
        // within a few blocks, so many different designs are exercised.
        section.prepare ({ rate, 64, 2 }, 2);

        std::atomic<bool> running { true };
        std::thread setter ([&]
        {
            // The seed fixes the random values, but how they interleave with processing still
            // depends on thread timing.
            std::mt19937 random (1234);
            std::uniform_real_distribution<float> unit (0.0f, 1.0f);

            while (running.load())
            {
                // About half the calls pass -1, so channel 1 alternates between copying channel 0
                // and having its own frequency.
                section.setFilterFreq (20.0f + 19000.0f * unit (random), unit (random) > 0.5f ? -1.0f : 20.0f + 19000.0f * unit (random));
                section.setQValue (0.3f + 4.0f * unit (random), -1.0f);
                section.setQGain (0.1f + 3.9f * unit (random), -1.0f);
                section.setFilterFreqRand (0.1f * unit (random), 0.1f * unit (random));
                section.setFilterQValueRand (0.1f * unit (random), -1.0f);
                section.setOffsetSmoothing (unit (random) > 0.5f);
            }
        });

        for (int block = 0; block < 3000; ++block)
        {
            auto buffer = test_helpers::makeSine<double> (2, 64, 997.0, rate);
            section.process (buffer);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 64; ++i)
                    ASSERT_LT (std::abs (buffer.getSample (channel, i)), 1000.0) << "block " << block;
        }

        // The setter thread captures the section by reference, so it is stopped and joined before
        // the section goes out of scope at the end of the iteration.
        running.store (false);
        setter.join();
    }
}

TEST (MSIIR, PairsLoadOnlySectionsThatCanRunAsPairsAndSkipBypassedOnes)
{
    MSIIR peak (MSIIR::Peak), lowPass (MSIIR::LowPass), bypassed (MSIIR::HighPass), matched (MSIIR::MatchedPeak);
    prepareSettled (peak, 1000.0f, 1.0f, 2.0f);
    prepareSettled (lowPass, 5000.0f, 0.707f, 1.0f);
    prepareSettled (bypassed, 200.0f, 0.707f, 1.0f);
    prepareSettled (matched, 3000.0f, 1.0f, 2.0f);
    bypassed.setBypassed (true);

    MSIIR::SeriesPairs series;
    MSIIR* const withMatched[] { &peak, &matched };
    // A MatchedPeak cannot run as a pair, so the load fails and leaves the count at 0.
    EXPECT_FALSE (MSIIR::loadPairs (withMatched, 2, 2, series));
    EXPECT_EQ (series.count, 0);

    // The pairs run by hand give what processSeries gives on twin sections.
    MSIIR twinPeak (MSIIR::Peak), twinLowPass (MSIIR::LowPass);
    prepareSettled (twinPeak, 1000.0f, 1.0f, 2.0f);
    prepareSettled (twinLowPass, 5000.0f, 0.707f, 1.0f);

    // The null entry and the bypassed section are skipped, so two pairs remain.
    MSIIR* const sections[] { &peak, nullptr, &bypassed, &lowPass };
    MSIIR* const twins[] { &twinPeak, &twinLowPass };
    auto expected = test_helpers::makeSine<double> (2, 256, 3000.0, rate);
    auto actual = expected;

    // The second pass feeds each buffer's output back in, so it checks that state stored at the
    // end of block one carries into block two on both paths.
    for (int block = 0; block < 2; ++block)
    {
        MSIIR::processSeries (twins, 2, expected);

        // The order of calls is beginSeries, loadPairs, per-sample runs, storePairs, endSeries.
        // storePairs writes the pair states back, which the second block depends on.
        MSIIR::beginSeries (sections, 4);
        ASSERT_TRUE (MSIIR::loadPairs (sections, 4, 2, series));
        ASSERT_EQ (series.count, 2);

        for (int i = 0; i < actual.getNumSamples(); ++i)
        {
            // Each sample packs the left and right values into two lanes and runs them through
            // every loaded pair in one call.
            const auto y = smacore::runSections<smacore::PlainStep> (series.pairs, series.count,
                                                                     smacore::makeLanes (actual.getSample (0, i), actual.getSample (1, i)));
            actual.setSample (0, i, smacore::leftLane (y));
            actual.setSample (1, i, smacore::rightLane (y));
        }

        MSIIR::storePairs (series);
        MSIIR::endSeries (sections, 4);
    }

    // Across the block boundary the stored states carry on; the only difference is the fused
    // multiply-add that processSeries may use.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            ASSERT_NEAR (actual.getSample (channel, i), expected.getSample (channel, i), 1.0e-12) << channel << ":" << i;
}
