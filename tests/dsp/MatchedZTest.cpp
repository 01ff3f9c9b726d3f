/*
 * Checks a matched-z peaking filter against an analog peaking prototype that has gain G at the
 * centre, unity at DC and a known gain at Nyquist. Each test designs through prepare followed by
 * the frequency, Q and gain setters, then processes an impulse or a sine in place through an audio
 * block and measures the result. Processing follows the setters with no silent blocks, so the
 * design is in place as soon as they return. Further tests compare it with the bilinear peak, and
 * cover the setter clamps, the filter structures, non-finite values, extra channels and bypass.
 */
#include "dsp/IIRDesigns.h"
#include "dsp/MatchedZ.h"
#include "dsp/SmacoreFilter.h"

#include "helpers/ResponseMeasurement.h"
#include "helpers/Signals.h"

#include <gtest/gtest.h>

namespace
{
    struct PeakCase
    {
        double sampleRate, frequencyHz, q, gain;
    };

    /** |H(j w)| of the analog peaking prototype (reference gain 1) whose gain is G at w0 and
        G^(1/sqrt 2) at the band edges w0 (1 +- 1/(2Q)) apart: H(s) = (s^2 + G B s + w0^2) / (s^2 + B s + w0^2). */
    double analogPeakMagnitude (const PeakCase& c, double w)
    {
        // The frequencies are in radians per sample, so w = pi is Nyquist.
        const auto w0 = 2.0 * response::pi * c.frequencyHz / c.sampleRate;
        const auto dw = w0 / c.q;
        const auto gb = std::pow (c.gain, 1.0 / std::sqrt (2.0));
        // The bandwidth is chosen so the gain is G^(1/sqrt 2) at the band edges. For G = 2: gb =
        // 1.632 and gb^2 = 2.665, the ratio 1.665 / 1.335 = 1.247 has root 1.117, so B = 1.117 w0
        // / Q.
        const auto bandwidth = dw * std::sqrt (std::abs (gb * gb - 1.0) / std::abs (c.gain * c.gain - gb * gb));
        const response::Complex s { 0.0, w };
        // At s = j w0 the w0 terms cancel, leaving G B / B = G; at s = 0 the result is 1.
        return std::abs ((s * s + c.gain * bandwidth * s + w0 * w0) / (s * s + bandwidth * s + w0 * w0));
    }

    std::vector<double> impulseResponse (MatchedZ<double>& filter, int numSamples)
    {
        auto buffer = test_helpers::makeImpulse<double> (1, numSamples);
        juce::dsp::AudioBlock<double> block (buffer);
        filter.process (juce::dsp::ProcessContextReplacing<double> (block));
        return response::channelOf (buffer, 0);
    }

    void design (MatchedZ<double>& filter, const PeakCase& c, int numChannels = 1)
    {
        // The channel count sets how many channels are filtered; the last test shows that channels
        // beyond it are left alone.
        filter.prepare ({ c.sampleRate, 512, (juce::uint32) numChannels });
        filter.setFrequencyHz (c.frequencyHz);
        filter.setQ (c.q);
        filter.setGainLinear (c.gain);
    }

    constexpr PeakCase peakCases[] {
        { 44100.0, 1000.0, 2.0, 2.0 },
        { 48000.0, 5000.0, 1.0, 0.5 },
        { 48000.0, 12000.0, 3.0, 4.0 },
        { 96000.0, 30000.0, 1.5, 3.0 },
        { 44100.0, 100.0, 5.0, 0.25 },
    };
} // namespace

//==============================================================================
TEST (MatchedZ, PeakHasGainGAtItsCentreUnityAtDcAndItsAnalogGainAtNyquist)
{
    for (const auto& c : peakCases)
    {
        SCOPED_TRACE (testing::Message() << c.frequencyHz << " Hz, Q " << c.q << ", gain " << c.gain << " at " << c.sampleRate);
        MatchedZ<double> filter;
        design (filter, c);
        // 65536 samples, because the 100 Hz, Q 5 case rings for a long time.
        const auto ir = impulseResponse (filter, 1 << 16);

        EXPECT_NEAR (response::magnitudeAt (ir, c.frequencyHz, c.sampleRate), c.gain, 1.0e-6 * c.gain);
        EXPECT_NEAR (response::magnitudeAt (ir, 0.0, c.sampleRate), 1.0, 1.0e-6);

        const auto nyquistGain = analogPeakMagnitude (c, response::pi);
        EXPECT_NEAR (response::magnitudeAt (ir, c.sampleRate / 2.0, c.sampleRate), nyquistGain, 1.0e-6 * nyquistGain);
    }
}

TEST (MatchedZ, APeakAtTheTopOfTheBandKeepsItsAnalogGainAtNyquistWhereTheBilinearPeakFallsToUnity)
{
    const PeakCase c { 44100.0, 16000.0, 2.0, 4.0 };

    MatchedZ<double> matched;
    design (matched, c);
    const auto matchedIr = impulseResponse (matched, 1 << 14);

    smacore::Filter bilinear;
    // The same peak from the bilinear design path, loaded as six coefficients into a plain filter.
    bilinear.coefficients.assignImpl<6> (iir_designs::makePeak (c.sampleRate, c.frequencyHz, c.q, c.gain).data());
    bilinear.reset();
    auto buffer = test_helpers::makeImpulse<double> (1, 1 << 14);
    juce::dsp::AudioBlock<double> block (buffer);
    bilinear.process (juce::dsp::ProcessContextReplacing<double> (block));
    const auto bilinearIr = response::channelOf (buffer, 0);

    const auto nyquist = c.sampleRate / 2.0;
    const auto analogAtNyquist = analogPeakMagnitude (c, response::pi);
    // Guards the case itself: if the prototype's gain at Nyquist were near 1, the comparison below
    // would show nothing.
    ASSERT_GT (response::toDecibels (analogAtNyquist), 3.0) << "the case must show a clear difference";

    // Both reach the gain at the centre ...
    EXPECT_NEAR (response::magnitudeAt (matchedIr, c.frequencyHz, c.sampleRate), c.gain, 1.0e-6);
    EXPECT_NEAR (response::magnitudeAt (bilinearIr, c.frequencyHz, c.sampleRate), c.gain, 1.0e-6);

    // ... but only the matched design keeps the prototype's gain at Nyquist.
    EXPECT_NEAR (response::magnitudeAt (matchedIr, nyquist, c.sampleRate), analogAtNyquist, 1.0e-6 * analogAtNyquist);
    // The bilinear transform maps analog infinity to Nyquist, where the peaking prototype tends to
    // 1.
    EXPECT_NEAR (response::magnitudeAt (bilinearIr, nyquist, c.sampleRate), 1.0, 1.0e-9);

    // Above the centre the bilinear peak is squeezed towards Nyquist, the matched one is not.
    for (auto f : { 18000.0, 20000.0, 22000.0 })
        EXPECT_GT (response::magnitudeAt (matchedIr, f, c.sampleRate), response::magnitudeAt (bilinearIr, f, c.sampleRate) * 1.05) << f;
}

TEST (MatchedZ, FrequencyQAndGainAreClampedAsTheyAreSet)
{
    constexpr double rate = 44100.0;
    // The lowest limit is 44100 / 24576, about 1.79 Hz, and the highest is 44100 / 2.125, about
    // 20753 Hz.
    const auto lowest = rate / 24576.0, highest = rate / 2.125;

    struct Case
    {
        double frequencyHz, q, gain;
        double expectedFrequencyHz, expectedBandwidthFactor, expectedGain;
    };

    // The bandwidth factor is 1/Q held to 0.2 to 1, so Q is held to 1 to 5: Q 2 gives 0.5, Q 0.5
    // gives 1 and Q 10 gives 0.2. Gain is held to 0.01 to 5. Negative values land on the minimum.
    const Case cases[] {
        { 1000.0, 2.0, 2.0, 1000.0, 0.5, 2.0 },
        { 1.0, 0.5, 0.001, lowest, 1.0, 0.01 },
        { 30000.0, 10.0, 10.0, highest, 0.2, 5.0 },
        { lowest, 1.0, 0.01, lowest, 1.0, 0.01 },
        { -5.0, -3.0, -2.0, lowest, 1.0, 0.01 },
        { highest, 5.0, 5.0, highest, 0.2, 5.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.frequencyHz << " Hz, Q " << c.q << ", gain " << c.gain);
        MatchedZ<double> filter;
        design (filter, { rate, c.frequencyHz, c.q, c.gain });

        EXPECT_DOUBLE_EQ (filter.getLowestFrequencyHz(), lowest);
        EXPECT_DOUBLE_EQ (filter.getHighestFrequencyHz(), highest);
        EXPECT_DOUBLE_EQ (filter.getFrequencyHz(), c.expectedFrequencyHz);
        EXPECT_DOUBLE_EQ (filter.getBandwidthFactor(), c.expectedBandwidthFactor);
        EXPECT_DOUBLE_EQ (filter.getGainLinear(), c.expectedGain);

        // The response follows the clamped values (measured where the response settles quickly).
        if (c.expectedFrequencyHz >= 100.0)
        {
            const auto ir = impulseResponse (filter, 1 << 16);
            EXPECT_NEAR (response::magnitudeAt (ir, c.expectedFrequencyHz, rate), c.expectedGain, 1.0e-4 * c.expectedGain);
        }
    }
}

TEST (MatchedZ, AGainOfOneIsTheIdentity)
{
    MatchedZ<double> filter;
    // Gain 1 must give an exact identity, with every later sample exactly zero.
    design (filter, { 48000.0, 1000.0, 2.0, 1.0 });

    const auto ir = impulseResponse (filter, 256);
    EXPECT_DOUBLE_EQ (ir[0], 1.0);

    for (size_t i = 1; i < ir.size(); ++i)
        EXPECT_EQ (ir[i], 0.0) << i;
}

TEST (MatchedZ, AllFourStructuresGiveTheSameResponse)
{
    using Structure = MatchedZ<double>::Structure;
    const PeakCase c { 48000.0, 3000.0, 1.5, 3.0 };

    MatchedZ<double> reference;
    // The reference uses the default structure; the loop covers the other three.
    design (reference, c);
    auto expected = test_helpers::makeSine<double> (1, 2048, 2500.0, 48000.0);
    juce::dsp::AudioBlock<double> expectedBlock (expected);
    reference.process (juce::dsp::ProcessContextReplacing<double> (expectedBlock));

    for (auto structure : { Structure::directFormI, Structure::directFormII, Structure::transposedDirectFormI })
    {
        SCOPED_TRACE ((int) structure);
        MatchedZ<double> filter;
        filter.setStructure (structure);
        design (filter, c);

        auto output = test_helpers::makeSine<double> (1, 2048, 2500.0, 48000.0);
        juce::dsp::AudioBlock<double> block (output);
        filter.process (juce::dsp::ProcessContextReplacing<double> (block));

        // Structures differ only in rounding, so 1e-12 on a unit sine is the allowed difference.
        for (int i = 0; i < 2048; ++i)
            ASSERT_NEAR (output.getSample (0, i), expected.getSample (0, i), 1.0e-12) << i;
    }
}

TEST (MatchedZ, ADesignWithANonFiniteResultIsNotInstalled)
{
    const PeakCase c { 48000.0, 2000.0, 2.0, 2.0 };
    MatchedZ<double> filter;
    design (filter, c);

    // A NaN gain must leave the gain-2 design installed, as the centre measurement below confirms.
    filter.setGainLinear (std::numeric_limits<double>::quiet_NaN());
    const auto ir = impulseResponse (filter, 1 << 14);

    for (auto value : ir)
        ASSERT_TRUE (std::isfinite (value));

    EXPECT_NEAR (response::magnitudeAt (ir, c.frequencyHz, c.sampleRate), c.gain, 1.0e-6);

    // A finite value afterwards designs again.
    filter.setGainLinear (3.0);
    // Clears the state before measuring the gain-3 design.
    filter.reset();
    EXPECT_NEAR (response::magnitudeAt (impulseResponse (filter, 1 << 14), c.frequencyHz, c.sampleRate), 3.0, 1.0e-6);
}

TEST (MatchedZ, ANonFiniteStateIsClearedAfterTheBlock)
{
    MatchedZ<double> filter;
    design (filter, { 48000.0, 2000.0, 2.0, 2.0 });

    auto poisoned = test_helpers::makeSine<double> (1, 64, 1000.0, 48000.0);
    // A single NaN at sample 3; the next block must come out finite throughout.
    poisoned.setSample (0, 3, std::numeric_limits<double>::quiet_NaN());
    juce::dsp::AudioBlock<double> poisonedBlock (poisoned);
    filter.process (juce::dsp::ProcessContextReplacing<double> (poisonedBlock));

    auto next = test_helpers::makeSine<double> (1, 64, 1000.0, 48000.0);
    juce::dsp::AudioBlock<double> nextBlock (next);
    filter.process (juce::dsp::ProcessContextReplacing<double> (nextBlock));

    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE (std::isfinite (next.getSample (0, i))) << i;
}

TEST (MatchedZ, ChannelsBeyondThePreparedOnesAndBypassedBlocksAreLeftAlone)
{
    MatchedZ<double> filter;
    // Prepared for one channel while the buffer below has two.
    design (filter, { 48000.0, 2000.0, 2.0, 2.0 }, 1);

    auto buffer = test_helpers::makeImpulse<double> (2, 64);
    juce::dsp::AudioBlock<double> block (buffer);
    filter.process (juce::dsp::ProcessContextReplacing<double> (block));

    EXPECT_NE (buffer.getSample (0, 1), 0.0);
    // Channel 1 is beyond the prepared channels, so its impulse passes unchanged.
    EXPECT_EQ (buffer.getSample (1, 0), 1.0);

    for (int i = 1; i < 64; ++i)
        EXPECT_EQ (buffer.getSample (1, i), 0.0);

    auto bypassed = test_helpers::makeImpulse<double> (1, 16);
    juce::dsp::AudioBlock<double> bypassedBlock (bypassed);
    juce::dsp::ProcessContextReplacing<double> context (bypassedBlock);
    // A bypassed context must leave the block unchanged.
    context.isBypassed = true;
    filter.process (context);
    EXPECT_EQ (bypassed.getSample (0, 0), 1.0);

    for (int i = 1; i < 16; ++i)
        EXPECT_EQ (bypassed.getSample (0, i), 0.0);
}
