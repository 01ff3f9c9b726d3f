/*
 * Tests MDelayLine2, a multichannel delay line whose whole-sample delay, from 0 to 500, ramps
 * towards each new target one step per pop, in units of 1/10000 sample. Samples go in through
 * pushSample and come out through popSample, or through pushAndPop for a whole block; the helpers
 * step, stepMany and prepareLine drive every held channel together. The tests cover clamping, ramp
 * arithmetic at several rates, per-channel ramps, what prepare keeps and what it clears, channels
 * the line does not hold, a setter on another thread, and block processing matching
 * sample-by-sample processing.
 */
#include "dsp/MDelayLine2.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
    /** Pushes and pops one sample on each of the channels; returns channel 0's output. */
    double step (MDelayLine2& line, double input, int numChannels = 2)
    {
        double output = 0.0;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            // Each channel gets its own input, input + channel, so the channels can be told apart,
            // and each is popped right after its push.
            line.pushSample (channel, input + channel);
            const auto popped = line.popSample (channel);

            if (channel == 0)
                output = popped;
        }

        return output;
    }

    void stepMany (MDelayLine2& line, int numSteps, int numChannels = 2)
    {
        for (int i = 0; i < numSteps; ++i)
            step (line, 0.0, numChannels);
    }

    void prepareLine (MDelayLine2& line, double sampleRate, int numChannels = 2)
    {
        // The spec holds the sample rate, a maximum block of 512 samples and the channel count.
        line.prepare ({ sampleRate, 512, (juce::uint32) numChannels });
    }
} // namespace

//==============================================================================
TEST (MDelayLine2, SetDelayClampsToFiveHundredAndFloorsToWholeSamples)
{
    struct Case
    {
        double delay;
        int expected;
    };

    // Delays are clamped to 0..500 and then floored, so 12.7 gives 12 and 0.4 gives 0; infinity
    // clamps to 500, and NaN gives 0.
    const Case cases[] {
        { 600.0, 500 }, { -3.0, 0 }, { 12.7, 12 }, { 500.0, 500 }, { 499.99, 499 }, { 0.4, 0 },
        { std::numeric_limits<double>::infinity(), 500 }, { -std::numeric_limits<double>::infinity(), 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.delay);
        MDelayLine2 line;
        prepareLine (line, 48000.0);
        line.setDelay (c.delay);
        EXPECT_EQ (line.getTargetDelay(), c.expected);

        // 48000 pops at 48000 Hz make a full ramp, so the current delay has landed on the target.
        stepMany (line, 48000);
        EXPECT_EQ (line.getCurrentDelay (0), c.expected);
        EXPECT_EQ (line.getCurrentDelay (1), c.expected);
    }
}

TEST (MDelayLine2, AFreshLineReturnsEachSampleUnchanged)
{
    // At delay 0 each sample passes straight through, whether or not the line was prepared.
    MDelayLine2 unprepared;
    MDelayLine2 prepared;
    prepareLine (prepared, 44100.0);

    for (auto* line : { &unprepared, &prepared })
    {
        for (int i = 0; i < 2000; ++i)
        {
            const auto x = std::sin (0.37 * i);

            for (int channel = 0; channel < 2; ++channel)
            {
                line->pushSample (channel, x + channel);
                ASSERT_EQ (line->popSample (channel), x + channel) << i;
            }
        }
    }
}

TEST (MDelayLine2, TheDelayRampsOneTruncatedStepPerPopAndLandsOnTheTargetAtItsLastStep)
{
    // Ramp of floor (max (44100, rate)) steps; the value moves by trunc (change x 10000 / steps)
    // units of 1/10000 sample per pop, and the last step lands on the target.
    struct Case
    {
        double sampleRate;
        int from, to;
        std::vector<std::pair<int, int>> popsAndDelays;
    };

    // At 48000 Hz, 0 to 100 is 1000000 units over 48000 steps, which truncates to 20 units a pop:
    // 500 pops make one sample, 24000 make 48, 47999 make 95.998, read as 95, and the last pop
    // lands on 100. At 44100 Hz the step is 22 units, so 455 pops make 10010 units, one sample.
    const Case cases[] {
        { 48000.0, 0, 100, { { 1, 0 }, { 500, 1 }, { 24000, 48 }, { 47999, 95 }, { 48000, 100 }, { 60000, 100 } } },
        { 44100.0, 0, 100, { { 1, 0 }, { 455, 1 }, { 22050, 48 }, { 44099, 97 }, { 44100, 100 }, { 50000, 100 } } },
        { 22050.0, 0, 100, { { 22050, 48 }, { 44099, 97 }, { 44100, 100 } } },
        { 48000.0, 100, 0, { { 1, 99 }, { 24000, 52 }, { 47999, 4 }, { 48000, 0 } } },
        { 96000.0, 10, 500, { { 48000, 254 }, { 95999, 499 }, { 96000, 500 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, " << c.from << " to " << c.to);
        MDelayLine2 line; // not prepared: no ramp yet, so the first delay is taken at once
        line.setDelay (c.from);
        stepMany (line, 1);
        ASSERT_EQ (line.getCurrentDelay (0), c.from);
        line.prepare ({ c.sampleRate, 512, 2 }); // keeps the delay in force

        // At 22050 Hz the ramp still takes 44100 steps, because the step count never drops below
        // 44100. At 96000 Hz, 490 samples over 96000 steps is 51 units a pop, so 48000 pops give
        // 10 + 244.8, read as 254; going down from 100, one pop gives 99.998, read as 99.
        line.setDelay (c.to);
        int pops = 0;

        for (const auto& [checkpoint, expectedDelay] : c.popsAndDelays)
        {
            stepMany (line, checkpoint - pops);
            pops = checkpoint;
            EXPECT_EQ (line.getCurrentDelay (0), expectedDelay) << "after " << checkpoint << " pops";
            EXPECT_EQ (line.getCurrentDelay (1), expectedDelay) << "after " << checkpoint << " pops, channel 1";
        }
    }
}

TEST (MDelayLine2, EveryChannelIsItsInputDelayedByTheCurrentDelayOfChannelZerosRamp)
{
    // Each channel pushed and popped in turn, or all pushed before all are popped; a third channel
    // has no ramp of its own.
    struct Case { int numChannels, delay; bool pushAllFirst; };

    // Delays of 0 and 500 test both ends of the range, and the 3-channel case pushes every channel
    // before popping any.
    for (const auto& c : { Case { 2, 0, false }, Case { 2, 1, false }, Case { 2, 37, false }, Case { 2, 499, false },
                           Case { 2, 500, false }, Case { 3, 7, true } })
    {
        SCOPED_TRACE (testing::Message() << c.numChannels << " channels, delay " << c.delay << (c.pushAllFirst ? ", all pushed first" : ""));
        MDelayLine2 line;
        prepareLine (line, 44100.0, c.numChannels);
        line.setDelay (c.delay);
        stepMany (line, 44100, c.numChannels);
        ASSERT_EQ (line.getCurrentDelay (0), c.delay);

        // Inputs of 1000 x channel + i make every sample distinct, so a read from the wrong
        // channel or the wrong position shows up.
        const auto inputOf = [] (int channel, int i) { return 1000.0 * channel + i; };

        for (int i = 0; i < 2000; ++i)
        {
            std::vector<double> outputs;

            for (int channel = 0; channel < c.numChannels; ++channel)
            {
                line.pushSample (channel, inputOf (channel, i));

                if (! c.pushAllFirst)
                    outputs.push_back (line.popSample (channel));
            }

            if (c.pushAllFirst)
                for (int channel = 0; channel < c.numChannels; ++channel)
                    outputs.push_back (line.popSample (channel));

            // Outputs are checked only once i reaches the delay, since earlier pops return samples
            // from before the first push.
            for (int channel = 0; channel < c.numChannels && i >= c.delay; ++channel)
                ASSERT_EQ (outputs[(size_t) channel], inputOf (channel, i - c.delay)) << "channel " << channel << ", sample " << i;
        }
    }
}

TEST (MDelayLine2, ChannelOneFollowsItsOwnRamp)
{
    MDelayLine2 line;
    prepareLine (line, 48000.0);
    line.setDelay (100.0);

    // Channel 0 popped 24000 times, channel 1 only 12000 times.
    for (int i = 0; i < 24000; ++i)
    {
        line.pushSample (0, 0.0);
        line.popSample (0);

        if (i % 2 == 0)
        {
            line.pushSample (1, 0.0);
            line.popSample (1);
        }
    }

    // Channel 0's 24000 pops move 20 units each, 480000 units or 48 samples; channel 1's 12000
    // pops reach only 24, while the target stays 100.
    EXPECT_EQ (line.getCurrentDelay (0), 48);
    EXPECT_EQ (line.getCurrentDelay (1), 24);
    EXPECT_EQ (line.getTargetDelay(), 100);
}

TEST (MDelayLine2, PrepareClearsTheSamplesAndKeepsTheDelayInForce)
{
    MDelayLine2 line;
    prepareLine (line, 48000.0);
    line.setDelay (10.0);
    stepMany (line, 48000);

    for (int i = 0; i < 20; ++i)
        step (line, 1.0);

    // After prepare the twenty ones are gone: the first 10 pops return zeros, and the 5.0 pushed
    // first comes out on the 11th pop.
    line.prepare ({ 48000.0, 512, 2 });
    EXPECT_EQ (line.getCurrentDelay (0), 10);

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (step (line, 5.0 + i), 0.0) << i;

    EXPECT_EQ (step (line, 0.0), 5.0);
    EXPECT_EQ (line.getCurrentDelay (0), 10);

    // A new target ramps from the delay in force: 10 -> 110 moves by 20 units per pop.
    line.setDelay (110.0);
    stepMany (line, 24000);
    // 24000 pops at 20 units each make 48 samples, so 10 + 48 gives 58.
    EXPECT_EQ (line.getCurrentDelay (0), 58);
}

TEST (MDelayLine2, ADelayAskedForBeforePrepareIsReplacedByTheDelayInForce)
{
    MDelayLine2 line;
    prepareLine (line, 48000.0);
    line.setDelay (50.0);
    // prepare replaces the pending target of 50 with the delay in force, 0, so nothing ramps until
    // the delay is set again.
    line.prepare ({ 48000.0, 512, 2 });
    stepMany (line, 48000);
    EXPECT_EQ (line.getCurrentDelay (0), 0);

    line.setDelay (50.0);
    stepMany (line, 48000);
    EXPECT_EQ (line.getCurrentDelay (0), 50);
}

TEST (MDelayLine2, ChannelsTheLineDoesNotHoldAreIgnoredAndPopAsSilence)
{
    MDelayLine2 mono;
    prepareLine (mono, 44100.0, 1);
    mono.setDelay (3.0);
    stepMany (mono, 44100, 1);
    EXPECT_EQ (mono.getNumChannels(), 1);

    for (int i = 0; i < 1000; ++i)
    {
        mono.pushSample (0, (double) i);

        // Channels 1 and 2 lie past a mono line's last channel, and -1 and 1000 are out of range
        // on either side; each push is dropped and each pop returns 0.
        for (int channel : { 1, 2, -1, 1000 })
        {
            mono.pushSample (channel, -1.0);
            ASSERT_EQ (mono.popSample (channel), 0.0);
        }

        const auto output = mono.popSample (0);

        if (i >= 3)
        {
            // Channel 0 still delays by 3, even with stray pushes and pops interleaved with it.
            ASSERT_EQ (output, (double) (i - 3)) << "channel 0 undisturbed at " << i;
        }
    }

    MDelayLine2 none;
    // A line prepared with no channels pops silence on any channel.
    prepareLine (none, 44100.0, 0);

    for (int channel : { 0, 1 })
    {
        none.pushSample (channel, 1.0);
        EXPECT_EQ (none.popSample (channel), 0.0);
    }
}

TEST (MDelayLine2, ADelaySetFromAnotherThreadAlwaysYieldsAPastInput)
{
    MDelayLine2 line;
    prepareLine (line, 48000.0);
    std::atomic<bool> running { true };
    std::thread setter ([&]
    {
        int i = 0;

        // Targets run from -50 to 549, so both clamps are hit while the ramp is moving.
        while (running.load())
            line.setDelay ((double) ((i++ * 37) % 600) - 50.0);
    });

    for (int i = 0; i < 200000; ++i)
    {
        const auto output = step (line, (double) i);
        const auto delay = line.getCurrentDelay (0);
        ASSERT_TRUE (delay >= 0 && delay <= 500);

        if (i >= 500)
        {
            // Channel 0's input is i, so an output of i - delay means the pop read a real past
            // sample at the delay read back after it; from sample 500 on, every delay in range has
            // that much history behind it.
            ASSERT_EQ (output, (double) (i - delay)) << i;
        }
    }

    running.store (false);
    setter.join();
}

TEST (MDelayLine2, PushAndPopOverABlockEqualsPushingAndPoppingSampleBySample)
{
    // Idle at 0, then delays that ramp across block boundaries and settle (a ramp takes 48000
    // pops), three channels, with and without replacing.
    MDelayLine2 byBlock, bySample;

    for (auto* line : { &byBlock, &bySample })
        line->prepare ({ 48000.0, 64, 3 });

    juce::Random random (9);
    const std::pair<int, double> delayChanges[] { { 100, 37.0 }, { 2400, 500.0 }, { 2500, 12.0 } };

    for (int block = 0; block < 2600; ++block)
    {
        for (const auto& [changeBlock, delay] : delayChanges)
            if (block == changeBlock)
                for (auto* line : { &byBlock, &bySample })
                    line->setDelay (delay);

        // Block lengths vary at random from 1 to 64, so ramps and settling fall across block
        // boundaries; two blocks in three replace their samples with the delayed ones.
        const auto numSamples = 1 + random.nextInt (64);
        const auto replace = block % 3 != 0;

        for (int channel = 0; channel < 4; ++channel) // channel 3 is not held
        {
            SCOPED_TRACE (testing::Message() << "block " << block << ", channel " << channel);
            std::vector<double> a ((size_t) numSamples), b;

            for (auto& sample : a)
                sample = random.nextDouble();

            b = a;
            byBlock.pushAndPop (channel, a.data(), numSamples, replace);

            for (auto& sample : b)
            {
                bySample.pushSample (channel, sample);
                const auto delayed = bySample.popSample (channel);

                // Without replace the block keeps its input, while the line still takes the
                // samples in and advances its ramp.
                if (replace)
                    sample = delayed;
            }

            ASSERT_EQ (a, b);
            // The ramp position must also match after every block, including for channel 3, which
            // the line does not hold.
            ASSERT_EQ (byBlock.getCurrentDelay (channel), bySample.getCurrentDelay (channel));
        }

        if (block == 2399)
        {
            EXPECT_EQ (byBlock.getCurrentDelay (1), 37); // settled: the idle path ran with a delay
        }
    }
}
