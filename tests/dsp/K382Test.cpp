/*
 * Checks K382, a per-sample saturation stage, against double-precision models of its two curves: a
 * dry/wet mix of the input with either a clamped cubic cascade or a sine shaper followed by a DC
 * blocker. Each stage is built on an stk::Stk context, which carries the sample rate, a rate
 * divisor and a DC blocker corner shared by the stages on that context. Setters are called before
 * prepare so that the volume ramp has already landed. Later tests cover the ramp timing, the
 * shared corner, non-finite values, setters called from another thread, and block rendering
 * matching sample-by-sample rendering.
 */
#include "dsp/K382.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
    constexpr double pi = 3.14159265358979323846;
    const double clipMakeUp = std::pow (10.0, -0.2);   // 0.63095734
    const double shaperMakeUp = std::pow (10.0, 0.2);  // 1.58489319

    /** The clip cascade in double precision: clamp, then three times 1.5 y - 0.5 y^3. */
    double expectedClip (double drive)
    {
        // Clamping first keeps every cubic step on [-1, 1], where 1.5 y - 0.5 y^3 maps 1 to 1 and
        // -1 to -1.
        auto y = std::clamp (drive, -1.0, 1.0);

        for (int i = 0; i < 3; ++i)
            y = 1.5 * y - 0.5 * y * y * y;

        return y * clipMakeUp;
    }

    /** The sine shapers before the DC blocker, in double precision. */
    double expectedShaper (double drive)
    {
        // At zero drive this chain gives about -0.259, which the stage-cascade tests use as the DC
        // blocker's starting state.
        const auto s1 = std::sin (drive);
        const auto s2 = std::sin (s1 + std::pow (s1, 8.0) - 0.1);
        const auto s3 = std::sin (s2 + std::pow (s2, 4.0) - 0.1);
        return s3 + s3 * s3 - 0.1;
    }

    double dcBlockerCoefficient (double cornerHz, double sampleRate)
    {
        // This is the pole of a one-pole low-pass at cornerHz, and measureCornerHz inverts it; at
        // 3 Hz and 44100 Hz it is about 0.99957.
        return std::exp (-2.0 * pi * cornerHz / sampleRate);
    }

    /** A stage whose volume ramp has settled on volume (set before prepare, which lands it). */
    std::unique_ptr<K382> makeSettledStage (stk::Stk& context, float volume, K382::SaturationMode mode, double sampleRate = 44100.0)
    {
        auto stage = std::make_unique<K382> (context);
        // Mode and volume are set before prepare, so prepare starts the stage at this volume
        // instead of ramping towards it.
        stage->setSaturationMode (mode);
        stage->setVolume (volume);
        stage->prepare (sampleRate);
        return stage;
    }

    // K382::render changes the sample in place, so the helper returns its altered copy of input as
    // the output.
    double render (K382& stage, double input, int channel = 0)
    {
        stage.render (input, channel);
        return input;
    }

    /** The DC blocker's corner in Hz, measured from the decay of the output of a settled stage at
        volume 1 in stage-cascade mode fed a constant: successive outputs shrink by the pole a. */
    double measureCornerHz (K382& stage, double sampleRate)
    {
        // At volume 1 there is no dry term, so the output is only the shaper's output minus its
        // low-passed copy; for a constant input that difference shrinks by the pole each sample.
        constexpr int span = 2000;
        const auto first = render (stage, 0.5);

        for (int i = 1; i < span; ++i)
            render (stage, 0.5);

        const auto last = render (stage, 0.5);
        // first and last are span samples apart, so the span-th root of their ratio is the pole,
        // and the next line inverts dcBlockerCoefficient; at 3 Hz and 44100 Hz the ratio is about
        // 0.425.
        const auto pole = std::pow (last / first, 1.0 / span);
        return -std::log (pole) * sampleRate / (2.0 * pi);
    }
} // namespace

//==============================================================================
TEST (K382, SetVolumeSaturatesOnlyAboveOneTenThousandthAndCapsAtOne)
{
    struct Case
    {
        float volume, expectedVolume;
        bool expectSaturation;
    };

    // Volumes at or below 0.0001, negative volumes and NaN all read back as 0 and leave samples
    // untouched, while volumes above 1 are capped at 1.
    const Case cases[] {
        { 0.0001f, 0.0f, false },
        { 0.0f, 0.0f, false },
        { -0.5f, 0.0f, false },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f, false },
        { 0.00011f, 0.00011f, true },
        { 0.5f, 0.5f, true },
        { 1.0f, 1.0f, true },
        { 3.0f, 1.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.volume);
        stk::Stk context;
        auto stage = makeSettledStage (context, c.volume, K382::clipCascade);
        EXPECT_EQ (stage->getVolume(), c.expectedVolume);

        const auto output = render (*stage, 0.9);

        // The expected output mixes a dry (1 - v) x with the clip of v x; for v = 0.5 and x = 0.9
        // that is 0.45 plus the clip of 0.45.
        if (c.expectSaturation)
            EXPECT_NEAR (output, (1.0 - c.expectedVolume) * 0.9 + expectedClip (c.expectedVolume * 0.9), 1.0e-6);
        else
            EXPECT_EQ (output, 0.9);
    }
}

TEST (K382, ACleanStageLeavesSamplesBitIdentical)
{
    stk::Stk context;
    K382 fresh (context); // clean from construction, though its volume reads 0.5
    fresh.prepare (44100.0);
    EXPECT_EQ (fresh.getVolume(), 0.5f);

    // At volume 0 the stage-cascade stage must bypass the DC blocker as well, so zero, a tiny
    // value and values far outside [-1, 1] come back bit for bit on every channel.
    auto stage = makeSettledStage (context, 0.0f, K382::stageCascade);
    const double inputs[] { 0.0, 1.0e-300, 0.123456789012345, -0.999999999, 7.5, -1.0e5 };

    for (auto* s : { &fresh, stage.get() })
        for (int channel = 0; channel < 3; ++channel)
            for (auto x : inputs)
                EXPECT_EQ (render (*s, x, channel), x);
}

TEST (K382, ClipCascadeTransferValues)
{
    struct Case
    {
        float volume;
        double input;
    };

    const Case cases[] {
        { 1.0f, 1.0 }, { 1.0f, 5.0 }, { 1.0f, -1.0 }, { 1.0f, 0.5 }, { 1.0f, -0.25 }, { 1.0f, 0.0 },
        { 0.5f, 1.0 }, { 0.5f, -0.8 }, { 0.25f, 3.0 }, { 0.04f, 0.7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "volume " << c.volume << ", input " << c.input);
        stk::Stk context;
        auto stage = makeSettledStage (context, c.volume, K382::clipCascade);
        // The tolerance grows with the input because the dry term grows with it; at volume 0.25
        // and input 3, the drive of 0.75 stays inside the clamp.
        const auto expected = (1.0 - c.volume) * c.input + expectedClip (c.volume * c.input);

        for (int channel : { 0, 1, 2 })
            EXPECT_NEAR (render (*stage, c.input, channel), expected, 2.0e-6 * std::max (1.0, std::abs (c.input)));
    }

    // The figures for full drive, written out.
    stk::Stk context;
    auto stage = makeSettledStage (context, 1.0f, K382::clipCascade);
    // At full drive the cascade holds 1 at 1, and 5 clamps to 1 first, so both inputs give exactly
    // clipMakeUp.
    EXPECT_NEAR (render (*stage, 1.0), 0.63095736, 1.0e-7);
    EXPECT_NEAR (render (*stage, 5.0), 0.63095736, 1.0e-7);
    EXPECT_NEAR (render (*stage, -1.0), -0.63095736, 1.0e-7);
}

TEST (K382, StageCascadeTransferValuesOnTheFirstSample)
{
    // The first output: the DC blocker starts on the shaper's output for silence.
    constexpr double rate = 44100.0;
    const auto a = dcBlockerCoefficient (3.0, rate);
    // The blocker's low-pass state starts at the shaper's output for zero drive, so the first wet
    // output is e minus one low-pass step taken from that state.
    const auto initialState = expectedShaper (0.0);
    EXPECT_NEAR (initialState, -0.2590427100658417, 1.0e-7);

    struct Case
    {
        float volume;
        double input;
    };

    const Case cases[] { { 1.0f, 0.5 }, { 1.0f, -0.5 }, { 1.0f, 1.0 }, { 1.0f, 3.0 }, { 0.5f, 0.8 }, { 0.25f, -2.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "volume " << c.volume << ", input " << c.input);

        for (int channel : { 0, 1 })
        {
            // Each channel gets a fresh context and stage, so every run sees the blocker's very
            // first step.
            stk::Stk context;
            auto stage = makeSettledStage (context, c.volume, K382::stageCascade, rate);
            const auto e = expectedShaper (c.volume * c.input);
            const auto lowPassed = (1.0 - a) * e + a * initialState;
            const auto expected = (1.0 - c.volume) * c.input + (e - lowPassed) * shaperMakeUp;
            EXPECT_NEAR (render (*stage, c.input, channel), expected, 2.0e-6) << "channel " << channel;
        }

        // A third channel has no DC blocker.
        stk::Stk context;
        auto stage = makeSettledStage (context, c.volume, K382::stageCascade, rate);
        // With no blocker, the wet part is the shaper's output itself, scaled by shaperMakeUp.
        const auto expected = (1.0 - c.volume) * c.input + expectedShaper (c.volume * c.input) * shaperMakeUp;
        EXPECT_NEAR (render (*stage, c.input, 2), expected, 2.0e-6) << "channel 2";
    }
}

TEST (K382, AFreshStageCascadeOutputsSilenceForSilenceFromTheFirstSample)
{
    for (int channel : { 0, 1 })
    {
        stk::Stk context;
        auto stage = makeSettledStage (context, 1.0f, K382::stageCascade);

        // Silence drives the shaper to exactly the blocker's starting state, so the difference is
        // zero from sample 0 and does not have to decay from a start-up step.
        for (int i = 0; i < 2000; ++i)
            ASSERT_NEAR (render (*stage, 0.0, channel), 0.0, 1.0e-7) << "channel " << channel << ", sample " << i;
    }
}

TEST (K382, TheStageCascadeBlocksDc)
{
    stk::Stk context;
    auto stage = makeSettledStage (context, 1.0f, K382::stageCascade);

    // Three seconds of a constant: the DC blocker (3 Hz) takes it away.
    double output = 1.0;

    // After 132300 samples the 3 Hz pole has shrunk the offset by about exp(-56.5), which is far
    // below the 1e-6 tolerance.
    for (int i = 0; i < 3 * 44100; ++i)
        output = render (*stage, 0.5);

    EXPECT_NEAR (output, 0.0, 1.0e-6);
}

//==============================================================================
TEST (K382, TheVolumeRampTakesSixTenthsOfASecondAtThePreparedRate)
{
    for (auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (sampleRate);
        // At 44100 Hz this is 26460 steps; the ramp is prepared at 0 and then aimed at 1.
        const auto rampSteps = (int) std::floor (0.6 * sampleRate);

        stk::Stk context;
        K382 stage (context);
        stage.prepare (sampleRate); // ramp settled at 0
        stage.setVolume (1.0f);

        // At sample n the volume is n / steps, and 1 from the last step on.
        constexpr double x = 0.5;
        int n = 0;

        for (auto checkpoint : { 1, rampSteps / 2, rampSteps - 1, rampSteps, rampSteps + 100 })
        {
            double output = 0.0;

            while (n < checkpoint)
            {
                output = render (stage, x);
                ++n;
            }

            // The expected volume goes through float because setVolume takes a float, and it stays
            // at 1 once the last step has passed.
            const auto v = (double) (float) std::min (1.0, (double) checkpoint / rampSteps);
            EXPECT_NEAR (output, (1.0 - v) * x + expectedClip (v * x), 2.0e-6) << "sample " << checkpoint;
        }
    }
}

TEST (K382, TheVolumeRampRestartsFromWhereItStoodWhenTheStageWentClean)
{
    constexpr double rate = 44100.0;
    const auto rampSteps = (int) std::floor (0.6 * rate);

    stk::Stk context;
    K382 stage (context);
    stage.prepare (rate);
    stage.setVolume (0.5f);

    constexpr int rendered = 5000;

    for (int i = 0; i < rendered; ++i)
        render (stage, 0.3);

    // At 44100 Hz this is 0.5 x 5000 / 26460, about 0.0945.
    const auto stoodAt = 0.5 * rendered / rampSteps;

    // Clean: the ramp stands still, whatever is rendered meanwhile.
    stage.setVolume (0.0f);

    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ (render (stage, 0.3), 0.3);

    // Back on: one step from where it stood towards 0.5, over the full ramp length.
    stage.setVolume (0.5f);
    // The new ramp covers the remaining distance over a full rampSteps, so its first step adds
    // (0.5 - 0.0945) / 26460.
    const auto v = stoodAt + (0.5 - stoodAt) / rampSteps;
    EXPECT_NEAR (render (stage, 0.3), (1.0 - v) * 0.3 + expectedClip (v * 0.3), 2.0e-6);

    // A ramp restarted from zero would be far lower.
    const auto fromZero = 0.5 / rampSteps;
    // fromZero is about 0.0000189, so a gap of roughly 0.094 separates a restart from where the
    // ramp stood from a restart at zero.
    EXPECT_GT (std::abs (v - fromZero), 0.05);
}

TEST (K382, TheSaturationModeSelectsTheClipFunction)
{
    stk::Stk context;
    auto stage = makeSettledStage (context, 1.0f, K382::clipCascade);
    // Channel 2 has no DC blocker and volume 1 has no dry term, so the output is the bare curve of
    // the current mode.
    EXPECT_NEAR (render (*stage, 0.5, 2), expectedClip (0.5), 2.0e-6);

    stage->setSaturationMode (K382::stageCascade);
    EXPECT_NEAR (render (*stage, 0.5, 2), expectedShaper (0.5) * shaperMakeUp, 2.0e-6);

    stage->setSaturationMode (K382::stageCascade); // same mode: nothing changes
    EXPECT_NEAR (render (*stage, 0.5, 2), expectedShaper (0.5) * shaperMakeUp, 2.0e-6);

    stage->setSaturationMode (K382::clipCascade);
    EXPECT_NEAR (render (*stage, 0.5, 2), expectedClip (0.5), 2.0e-6);
}

//==============================================================================
TEST (K382, TheDcBlockerCornerIsSharedByTheStagesOfOneContextAtTheirNextPrepare)
{
    constexpr double rate = 44100.0;
    stk::Stk context, otherProcessorsContext;
    // a and b share one context, while other has a context of its own, standing for a second
    // processor.
    auto a = makeSettledStage (context, 1.0f, K382::stageCascade, rate);
    auto b = makeSettledStage (context, 1.0f, K382::stageCascade, rate);
    auto other = makeSettledStage (otherProcessorsContext, 1.0f, K382::stageCascade, rate);

    EXPECT_NEAR (measureCornerHz (*b, rate), 3.0, 0.01);

    // Setting the corner through a updates a's blockers and the context's stored corner, but b
    // keeps its coefficient until it is prepared again.
    a->setDCBlockerHpfFreq (5.0f);
    EXPECT_NEAR (measureCornerHz (*a, rate), 5.0, 0.01) << "its own blockers at once";
    EXPECT_NEAR (measureCornerHz (*b, rate), 3.0, 0.01) << "not the others' current ones";
    EXPECT_EQ (context.getDCBlockerCornerHz(), 5.0f);

    b->prepare (rate);
    other->prepare (rate);
    EXPECT_NEAR (measureCornerHz (*b, rate), 5.0, 0.01) << "the others' at their next prepare";
    EXPECT_NEAR (measureCornerHz (*other, rate), 3.0, 0.01) << "never another processor's";
    EXPECT_EQ (otherProcessorsContext.getDCBlockerCornerHz(), 3.0f);

    // The last corner set on the context is the one a prepare picks up.
    a->setDCBlockerHpfFreq (20.0f);
    // Corners set through different stages overwrite one stored value, so a's prepare picks up b's
    // 10 Hz and not its own 20 Hz.
    b->setDCBlockerHpfFreq (10.0f);
    a->prepare (rate);
    EXPECT_NEAR (measureCornerHz (*a, rate), 10.0, 0.02);
}

TEST (K382, TheDcBlockerWorksAtTheContextsRateOverItsDivisor)
{
    stk::Stk context;
    context.setSampleRate (96000.0);
    context.setRateDivisor (2);
    auto stage = makeSettledStage (context, 1.0f, K382::stageCascade, 96000.0);
    stage->setDCBlockerHpfFreq (15.0f);
    // With a divisor of 2 the blocker runs at 96000 / 2 = 48000 Hz, so the decay has to be read
    // per sample at 48000 Hz to give back 15 Hz.
    EXPECT_NEAR (measureCornerHz (*stage, 48000.0), 15.0, 0.02);
}

TEST (K382, ANonFiniteCornerOrInputNeverPoisonsTheStage)
{
    stk::Stk context;
    auto stage = makeSettledStage (context, 1.0f, K382::stageCascade);
    stage->setDCBlockerHpfFreq (std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR (measureCornerHz (*stage, 44100.0), 3.0, 0.01) << "the previous coefficient stays";

    // A NaN sample must not stay in the blocker's state, so every later output for 0.25 has to be
    // finite.
    render (*stage, std::numeric_limits<double>::quiet_NaN());

    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE (std::isfinite (render (*stage, 0.25))) << i;
}

TEST (K382, SettersFromAnotherThreadNeverDisturbRendering)
{
    stk::Stk context;
    K382 stage (context);
    stage.prepare (48000.0);

    std::atomic<bool> running { true };
    std::thread setter ([&]
    {
        int i = 0;

        while (running.load())
        {
            // Volumes cycle from 0 to 1.2 in steps of 0.2, so the cap at 1 is reached, and corners
            // run from 3 to 19 Hz.
            stage.setVolume ((float) (i % 7) * 0.2f);
            stage.setSaturationMode (i % 3 == 0 ? K382::stageCascade : K382::clipCascade);
            stage.setDCBlockerHpfFreq ((float) (3 + i % 5 * 4));
            ++i;
        }
    });

    for (int i = 0; i < 500000; ++i)
    {
        const auto x = std::sin (0.01 * i);
        const auto y = render (stage, x, i % 2);
        // For inputs on [-1, 1], each output must be finite and below 10 in size, whatever mix of
        // settings the render happens to see.
        ASSERT_TRUE (std::isfinite (y) && std::abs (y) < 10.0) << i;
    }

    running.store (false);
    setter.join();
}

TEST (K382, RenderingABlockGivesExactlyWhatRenderingSampleBySampleGives)
{
    // Two identical stages: one renders blocks (both channels together, or one channel), the
    // other sample by sample. Volumes change between blocks so that the ramp moves inside them,
    // and stay for three blocks so that it lands; inputs include silence, quiet blocks, overload
    // and values that are not finite. The block paths run with and without AVX2.
    struct Case { const char* name; K382::SaturationMode mode; bool stereo; bool channelByChannel; };
    const Case cases[] { { "clip, stereo", K382::clipCascade, true, false }, { "sine, stereo", K382::stageCascade, true, false },
                         { "clip, mono", K382::clipCascade, false, false }, { "sine, mono", K382::stageCascade, false, false },
                         { "sine, channel by channel", K382::stageCascade, true, true } };
    const float volumes[] { 0.5f, 0.08f, 1.0f, 1.0f, 1.0f, 0.0f, 0.3f };
    const int blockLengths[] { 300, 1, 64, 65, 129, 512 };

    for (const auto wide : { false, true })
    for (const auto& c : cases)
    {
        // useWideVectors reports whether the requested width is in effect, so a machine without
        // AVX2 skips the wide pass.
        if (K382::useWideVectors (wide) != wide)
            continue; // no AVX2 here

        SCOPED_TRACE (juce::String (c.name) + (wide ? ", AVX2" : ", baseline"));
        stk::Stk context;
        context.setSampleRate (48000.0);
        K382 byBlock (context), bySample (context);

        for (auto* stage : { &byBlock, &bySample })
        {
            stage->setSaturationMode (c.mode);
            stage->setVolume (0.2f);
            stage->prepare (2000.0); // a short ramp, 1200 steps
        }

        juce::Random random (5);
        int numDifferent = 0;

        for (int block = 0; block < 30; ++block)
        {
            for (auto* stage : { &byBlock, &bySample })
                stage->setVolume (volumes[block % 7]);

            // Volumes repeat every 7 blocks and lengths every 6, so each volume meets several
            // lengths and the ramp crosses block edges.
            const auto length = blockLengths[block % 6];
            std::vector<double> left ((size_t) length), right ((size_t) length);

            for (int i = 0; i < length; ++i)
            {
                // Every sixth block is quiet: its drives stay small through the soft clips.
                const auto scale = block % 6 == 4 ? 2.0e-5 : 1.0;
                left[(size_t) i] = block == 3 ? 0.0 : scale * 4.0 * (2.0 * random.nextDouble() - 1.0);
                right[(size_t) i] = scale * 0.3 * std::sin (0.01 * (block * 512 + i));
            }

            if (block == 18) // 300 samples at volume 1
                left[100] = std::numeric_limits<double>::infinity();
            if (block == 14) // 64 samples
                right[30] = std::numeric_limits<double>::quiet_NaN();

            auto expectedLeft = left, expectedRight = right;

            if (c.channelByChannel)
            {
                byBlock.renderChannel (left.data(), 0, length);
                byBlock.renderChannel (right.data(), 1, length);

                for (auto& sample : expectedLeft)
                    bySample.render (sample, 0);
                for (auto& sample : expectedRight)
                    bySample.render (sample, 1);
            }
            else
            {
                // A null right pointer makes the block path mono, which is matched by rendering
                // only channel 0 sample by sample.
                byBlock.renderStereo (left.data(), c.stereo ? right.data() : nullptr, length);

                for (int i = 0; i < length; ++i)
                {
                    bySample.render (expectedLeft[(size_t) i], 0);

                    if (c.stereo)
                        bySample.render (expectedRight[(size_t) i], 1);
                }
            }

            // NaN never equals itself, so two NaNs are counted as the same output.
            const auto same = [] (double a, double b) { return (std::isnan (a) && std::isnan (b)) || a == b; };

            for (int i = 0; i < length; ++i)
                numDifferent += (same (left[(size_t) i], expectedLeft[(size_t) i]) ? 0 : 1)
                              + (same (right[(size_t) i], expectedRight[(size_t) i]) ? 0 : 1);
        }

        EXPECT_EQ (numDifferent, 0);
    }

    K382::useWideVectors (true);
}
