/*
 * Tests smacore::Coefficients and smacore::Filter. Raw coefficient sets are normalised by a0, and
 * the stored array holds b0..bn then a1..an. The helpers build transfer polynomials by multiplying
 * conjugate pairs and real factors, write them straight into a filter's coefficient array, and
 * take its impulse response. The response's magnitude is compared with the polynomial ratio
 * through the response helpers. The filter tests cover the default identity, orders one to six,
 * and state sizing that changes only on reset. They also cover order zero, bypass, flushing of
 * tiny state, recovery from NaN or infinity, and the multi-stage processSeries path.
 */
#include "dsp/SmacoreFilter.h"

#include "helpers/ResponseMeasurement.h"
#include "helpers/Signals.h"

#include <gtest/gtest.h>

namespace
{
    using Polynomial = std::vector<double>;

    // Polynomial product in z^-1, done as a convolution of the coefficient lists, so the result
    // has x.size() + y.size() - 1 terms. For example, {0.2, 0.1} times {1, 1} gives {0.2, 0.3,
    // 0.1}.
    Polynomial multiply (const Polynomial& x, const Polynomial& y)
    {
        Polynomial result (x.size() + y.size() - 1, 0.0);

        for (size_t i = 0; i < x.size(); ++i)
            for (size_t j = 0; j < y.size(); ++j)
                result[i + j] += x[i] * y[j];

        return result;
    }

    /** 1 - 2 r cos(theta) z^-1 + r^2 z^-2: a conjugate pair at radius r, angle theta. */
    Polynomial conjugatePair (double radius, double angle)
    {
        // The roots sit at radius times e^(±i angle). A radius below 1 gives decaying poles, and a
        // radius of exactly 1 puts zeros on the unit circle, nulling the frequency angle / 2π ×
        // rate. At 48 kHz, angle 2.0 nulls about 15279 Hz.
        return { 1.0, -2.0 * radius * std::cos (angle), radius * radius };
    }

    // Writes the array in the stored layout, b0..bn followed by a1..an, so order n takes 2n + 1
    // values and the filter reads its order from that count. It bypasses assignImpl, so no
    // normalisation or finiteness check happens, and a must already start with 1.
    void load (smacore::Filter& filter, const Polynomial& b, const Polynomial& a)
    {
        // a[0] is 1 and is not stored.
        auto& coefficients = filter.coefficients;
        // JUCE's clearQuick empties the array but keeps its allocated storage.
        coefficients.clearQuick();

        for (auto value : b)
            coefficients.add (value);

        for (size_t k = 1; k < a.size(); ++k)
            coefficients.add (a[k]);
    }

    std::vector<double> impulseResponse (smacore::Filter& filter, int numSamples)
    {
        // A single-channel unit impulse, filtered in place, so the returned samples are the
        // filter's impulse response.
        auto buffer = test_helpers::makeImpulse<double> (1, numSamples);
        juce::dsp::AudioBlock<double> block (buffer);
        filter.process (juce::dsp::ProcessContextReplacing<double> (block));
        return response::channelOf (buffer, 0);
    }
} // namespace

//==============================================================================
TEST (SmacoreCoefficients, FourOrSixValuesAreNormalisedByA0WhichIsNotStoredAndAZeroA0StoresZeros)
{
    struct Case
    {
        const char* name;
        std::vector<double> raw; // b0 .. bn, a0 .. an
        std::vector<double> expected;
        int filterOrder;
    };

    // First case: a0 = 2 divides 2, 4, 6 into 1, 2, 3. Second case: a0 = 4 gives 0.25, 0.5, 0.75,
    // then 1.25 and 1.5 for a1 and a2. With a0 = 0 the set is still accepted, but every stored
    // value is zero.
    const Case cases[] {
        { "first order", { 2.0, 4.0, 2.0, 6.0 }, { 1.0, 2.0, 3.0 }, 1 },
        { "second order", { 1.0, 2.0, 3.0, 4.0, 5.0, 6.0 }, { 0.25, 0.5, 0.75, 1.25, 1.5 }, 2 },
        { "second order, a0 zero", { 1.0, 2.0, 3.0, 0.0, 5.0, 6.0 }, { 0.0, 0.0, 0.0, 0.0, 0.0 }, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        smacore::Coefficients coefficients;
        // The template argument is the raw count: 4 values for first order, 6 for second. Each set
        // holds b0 .. bn followed by a0 .. an.
        ASSERT_TRUE (c.raw.size() == 4 ? coefficients.assignImpl<4> (c.raw.data()) : coefficients.assignImpl<6> (c.raw.data()));
        ASSERT_EQ (coefficients.size(), (int) c.expected.size());

        for (int i = 0; i < coefficients.size(); ++i)
            EXPECT_EQ (coefficients[i], c.expected[(size_t) i]) << "index " << i; // every figure is exact

        EXPECT_EQ (coefficients.getFilterOrder(), c.filterOrder);
    }
}

TEST (SmacoreCoefficients, ASetWithANonFiniteValueIsRefusedAndThePreviousSetStays)
{
    smacore::Coefficients coefficients;
    // With a0 = 2 this stores 0.5, 1, 1.5, 2.5, 3, which the checks below read back at indices 0
    // and 4 after each refused set.
    const double good[] { 1.0, 2.0, 3.0, 2.0, 5.0, 6.0 };
    ASSERT_TRUE (coefficients.assignImpl<6> (good));

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // The bad sets hold, in turn, a NaN b0, an infinite a1, an infinite a0, and a subnormal a0 of
    // 1e-320. For that last one, 1 / 1e-320 is beyond the largest double.
    const double bad[][6] { { nan, 0, 0, 1, 0, 0 }, { 1, 0, 0, 1, inf, 0 }, { 1, 0, 0, inf, 0, 0 }, { 1, 0, 0, 1e-320, 0, 0 } };

    for (const auto& set : bad)
    {
        SCOPED_TRACE (testing::Message() << set[0] << ", " << set[3] << ", " << set[4]);
        EXPECT_FALSE (coefficients.assignImpl<6> (set));
        ASSERT_EQ (coefficients.size(), 5);
        EXPECT_DOUBLE_EQ (coefficients[0], 0.5);
        EXPECT_DOUBLE_EQ (coefficients[4], 3.0);
    }
}

//==============================================================================
TEST (SmacoreFilter, StartsAsTheFirstOrderIdentity)
{
    smacore::Filter filter;
    // The default set is first order and passes a sine through bit for bit, so EXPECT_EQ compares
    // whole vectors exactly.
    EXPECT_EQ (filter.coefficients.getFilterOrder(), 1);

    auto buffer = test_helpers::makeSine<double> (1, 256, 1000.0, 48000.0);
    const auto input = response::channelOf (buffer, 0);
    juce::dsp::AudioBlock<double> block (buffer);
    filter.process (juce::dsp::ProcessContextReplacing<double> (block));

    EXPECT_EQ (response::channelOf (buffer, 0), input);
}

TEST (SmacoreFilter, AnyOrderMatchesItsTransferFunction)
{
    struct Case
    {
        const char* name;
        Polynomial b, a;
    };

    // All poles lie inside the unit circle (radii 0.9, 0.95, 0.7 and the real pole at 0.5), so
    // each impulse response decays. The zeros lie on it.
    const auto pair1 = conjugatePair (0.9, 0.3), pair2 = conjugatePair (0.95, 1.2), pair3 = conjugatePair (0.7, 2.5);
    const Polynomial real1 { 1.0, -0.5 };
    const Polynomial zeroPair = conjugatePair (1.0, 2.0), zeroReal { 1.0, 1.0 };

    const Case cases[] {
        { "first order", { 0.3, 0.2 }, real1 },
        { "second order", multiply ({ 0.2, 0.1 }, zeroReal), pair1 },
        { "third order", multiply (zeroPair, { 0.05, 0.05 }), multiply (pair1, real1) },
        { "fourth order", multiply (zeroPair, multiply (zeroReal, { 0.01, -0.01 })), multiply (pair1, pair2) },
        { "sixth order", multiply (multiply (zeroPair, zeroPair), multiply (zeroReal, { 0.001, 0.001 })),
          multiply (pair1, multiply (pair2, pair3)) },
    };

    constexpr double rate = 48000.0;
    // From DC to one hertz under the 24 kHz Nyquist frequency.
    const double frequencies[] { 0.0, 100.0, 1000.0, 2200.0, 9000.0, 15000.0, 23999.0 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        smacore::Filter filter;
        load (filter, c.b, c.a);
        filter.reset();
        // The order must come out as the denominator's degree. For the sixth-order case, three
        // pairs multiply to seven terms.
        ASSERT_EQ ((size_t) filter.coefficients.getFilterOrder(), c.a.size() - 1);

        // The slowest pole has radius 0.95, and 0.95^8192 is about e^-420, so cutting the response
        // at 8192 samples costs nothing measurable.
        const auto ir = impulseResponse (filter, 8192);
        const Polynomial aWithoutA0 (c.a.begin() + 1, c.a.end());

        for (auto f : frequencies)
        {
            const auto expected = response::polynomialMagnitude (c.b, aWithoutA0, f, rate);
            // An absolute floor of 1e-9 covers the nulls at the unit-circle zeros, and a relative
            // 1e-7 covers the peaks.
            EXPECT_NEAR (response::magnitudeAt (ir, f, rate), expected, 1.0e-9 + 1.0e-7 * expected) << f << " Hz";
        }
    }
}

TEST (SmacoreFilter, AnOrderChangeWithinTheStateRoomNeedsNoResetAndStartsFromSilence)
{
    smacore::Filter filter; // first order, state room for third order
    const auto b = multiply ({ 0.05, 0.05 }, conjugatePair (1.0, 2.0));
    const auto a = multiply (conjugatePair (0.9, 0.3), { 1.0, -0.5 });

    // Leave some state behind at first order first.
    auto noise = test_helpers::makeSine<double> (1, 64, 3000.0, 48000.0);
    juce::dsp::AudioBlock<double> noiseBlock (noise);
    // A first-order filter run on a sine leaves nonzero state in the shared buffer. The
    // third-order response below must not be disturbed by it.
    load (filter, { 0.5, 0.5 }, { 1.0, -0.5 });
    filter.process (juce::dsp::ProcessContextReplacing<double> (noiseBlock));

    // Switched to third order without reset. The impulse response still matching the transfer
    // function shows the new order begins from zero state.
    load (filter, b, a);
    const auto ir = impulseResponse (filter, 8192);
    EXPECT_EQ (filter.getStateOrder(), 3u);

    const Polynomial aWithoutA0 (a.begin() + 1, a.end());

    for (auto f : { 50.0, 2000.0, 12000.0 })
        EXPECT_NEAR (response::magnitudeAt (ir, f, 48000.0), response::polynomialMagnitude (b, aWithoutA0, f, 48000.0), 1.0e-7) << f;
}

TEST (SmacoreFilter, AnOrderBeyondTheStateRoomIsNeverAllocatedWhileProcessing)
{
    smacore::Filter filter; // room for third order
    // The numerator and denominator each come from two pairs, giving five terms each, so this is
    // fourth order: one past the room.
    load (filter, multiply (conjugatePair (1.0, 2.0), conjugatePair (1.0, 1.0)), multiply (conjugatePair (0.9, 0.3), conjugatePair (0.8, 0.5)));

    auto buffer = test_helpers::makeSine<double> (1, 128, 1000.0, 48000.0);
    const auto input = response::channelOf (buffer, 0);
    juce::dsp::AudioBlock<double> block (buffer);
    filter.process (juce::dsp::ProcessContextReplacing<double> (block));

    // The block comes back unchanged, and getStateOrder still reports 1 after this call.
    EXPECT_EQ (response::channelOf (buffer, 0), input) << "left unfiltered";
    EXPECT_EQ (filter.getStateOrder(), 1u);

    filter.reset(); // off the processing thread: now sized for fourth order
    EXPECT_EQ (filter.getStateOrder(), 4u);
    const auto ir = impulseResponse (filter, 16);
    // Pass-through would give 0 at index 1, so a nonzero value shows the fourth-order filter now
    // runs.
    EXPECT_NE (ir[1], 0.0);
}

TEST (SmacoreFilter, OrderZeroIsAGainAndAnEmptySetLeavesTheBlockAlone)
{
    smacore::Filter filter;
    // A single stored value is order zero, with no a terms, so the output is 0.5 times the input.
    // An empty array leaves the block unchanged.
    filter.coefficients.clearQuick();
    filter.coefficients.add (0.5);
    filter.reset();

    auto buffer = test_helpers::makeSine<double> (1, 64, 1000.0, 48000.0);
    const auto input = response::channelOf (buffer, 0);
    juce::dsp::AudioBlock<double> block (buffer);
    filter.process (juce::dsp::ProcessContextReplacing<double> (block));

    for (int i = 0; i < 64; ++i)
        EXPECT_DOUBLE_EQ (buffer.getSample (0, i), 0.5 * input[(size_t) i]);

    filter.coefficients.clearQuick();
    auto again = test_helpers::makeSine<double> (1, 64, 1000.0, 48000.0);
    juce::dsp::AudioBlock<double> againBlock (again);
    filter.process (juce::dsp::ProcessContextReplacing<double> (againBlock));
    EXPECT_EQ (response::channelOf (again, 0), input);
}

TEST (SmacoreFilter, ABypassedFilterPassesItsInputWhileItsStateKeepsRunning)
{
    // The poles of 1 - 0.5 z^-1 + 0.3 z^-2 have radius √0.3 ≈ 0.55, so the filter is stable.
    const Polynomial b { 0.2, 0.4, 0.2 }, a { 1.0, -0.5, 0.3 };
    smacore::Filter bypassed, reference;

    for (auto* filter : { &bypassed, &reference })
    {
        load (*filter, b, a);
        filter->reset();
    }

    // Both filters see the same first block. Only the reference's output is filtered, but both
    // states must advance identically for the second block to agree within 1e-12.
    bypassed.setBypassed (true);
    auto first = test_helpers::makeSine<double> (1, 100, 1000.0, 48000.0);
    auto firstCopy = first;
    const auto input = response::channelOf (first, 0);

    juce::dsp::AudioBlock<double> firstBlock (first), firstCopyBlock (firstCopy);
    bypassed.process (juce::dsp::ProcessContextReplacing<double> (firstBlock));
    reference.process (juce::dsp::ProcessContextReplacing<double> (firstCopyBlock));
    EXPECT_EQ (response::channelOf (first, 0), input);

    // Un-bypassed, it continues exactly where a filter that was never bypassed is.
    bypassed.setBypassed (false);
    auto second = test_helpers::makeSine<double> (1, 100, 700.0, 48000.0);
    auto secondCopy = second;
    juce::dsp::AudioBlock<double> secondBlock (second), secondCopyBlock (secondCopy);
    bypassed.process (juce::dsp::ProcessContextReplacing<double> (secondBlock));
    reference.process (juce::dsp::ProcessContextReplacing<double> (secondCopyBlock));

    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR (second.getSample (0, i), secondCopy.getSample (0, i), 1.0e-12);
}

TEST (SmacoreFilter, StateOfAtMostOneEMinusEightIsFlushedAfterEachCall)
{
    smacore::Filter filter;
    load (filter, { 0.2, 0.4, 0.2 }, { 1.0, -0.5, 0.3 });
    filter.reset();

    auto buffer = test_helpers::makeImpulse<double> (1, 1);
    buffer.applyGain (1.0e-8); // every state value ends below 1e-8
    juce::dsp::AudioBlock<double> block (buffer);
    filter.process (juce::dsp::ProcessContextReplacing<double> (block));

    // Both state values are cleared to exactly zero after the call, rather than decaying through
    // the denormal range.
    EXPECT_EQ (filter.getStateValue (0), 0.0);
    EXPECT_EQ (filter.getStateValue (1), 0.0);

    auto larger = test_helpers::makeImpulse<double> (1, 1);
    larger.applyGain (1.0e-3);
    juce::dsp::AudioBlock<double> largerBlock (larger);
    filter.process (juce::dsp::ProcessContextReplacing<double> (largerBlock));
    // A 1e-3 impulse leaves state above the 1e-8 bound, which is kept.
    EXPECT_NE (filter.getStateValue (0), 0.0);
}

TEST (SmacoreFilter, ANonFiniteInputDoesNotPoisonLaterBlocks)
{
    smacore::Filter filter;
    load (filter, { 0.2, 0.4, 0.2 }, { 1.0, -0.5, 0.3 });
    filter.reset();

    for (auto bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        auto poisoned = test_helpers::makeSine<double> (1, 32, 1000.0, 48000.0);
        // One NaN or infinity mid-block. The next clean block must come out all finite, so the bad
        // value cannot stay in the state.
        poisoned.setSample (0, 10, bad);
        juce::dsp::AudioBlock<double> poisonedBlock (poisoned);
        filter.process (juce::dsp::ProcessContextReplacing<double> (poisonedBlock));

        auto next = test_helpers::makeSine<double> (1, 32, 1000.0, 48000.0);
        juce::dsp::AudioBlock<double> nextBlock (next);
        filter.process (juce::dsp::ProcessContextReplacing<double> (nextBlock));

        for (int i = 0; i < 32; ++i)
            ASSERT_TRUE (std::isfinite (next.getSample (0, i))) << i;
    }
}

TEST (SmacoreFilter, ASeriesFlushesTinyStateAndRecoversFromANonFiniteInput)
{
    // Lengths that cover every group size the series runs in, and more than one group.
    for (const auto length : { 1, 2, 3, 4, 5, 9 })
    {
        SCOPED_TRACE (length);
        // processSeries takes one array of filter pointers per channel plus the two channel
        // buffers. Each stage gets its own left and right filter.
        std::vector<smacore::Filter> lefts ((size_t) length), rights ((size_t) length);
        std::vector<smacore::Filter*> leftPointers, rightPointers;

        for (size_t k = 0; k < (size_t) length; ++k)
        {
            for (auto* filter : { &lefts[k], &rights[k] })
            {
                load (*filter, { 0.2, 0.4, 0.2 }, { 1.0, -0.5, 0.3 });
                filter->reset();
            }

            leftPointers.push_back (&lefts[k]);
            rightPointers.push_back (&rights[k]);
        }

        const auto run = [&] (juce::AudioBuffer<double>& buffer) {
            smacore::Filter::processSeries (leftPointers.data(), rightPointers.data(), length,
                                            buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples());
        };

        auto tiny = test_helpers::makeImpulse<double> (2, 1);
        // 1e-9 is under the flush bound, so every stage in the chain must end with zero state.
        tiny.applyGain (1.0e-9);
        run (tiny);

        for (size_t k = 0; k < (size_t) length; ++k)
            for (auto* filter : { &lefts[k], &rights[k] })
                ASSERT_TRUE (filter->getStateValue (0) == 0.0 && filter->getStateValue (1) == 0.0) << k;

        auto poisoned = test_helpers::makeSine<double> (2, 32, 1000.0, 48000.0);
        // The bad values differ per channel (NaN on the left at 10, infinity on the right at 20),
        // so each channel's chain must recover on its own.
        poisoned.setSample (0, 10, std::numeric_limits<double>::quiet_NaN());
        poisoned.setSample (1, 20, std::numeric_limits<double>::infinity());
        run (poisoned);

        auto next = test_helpers::makeSine<double> (2, 32, 1000.0, 48000.0);
        run (next);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 32; ++i)
                ASSERT_TRUE (std::isfinite (next.getSample (channel, i))) << channel << " " << i;
    }
}
