/*
 * Tests the processor's four level meters, its analyser feed and the sample FIFO behind that feed,
 * calling calculateLevel, processBlock and timerCallback directly in the order a host and the
 * message thread would. calculateLevel turns a block's peak into decibels on a Level. A rise lands
 * at once, and a hold shared by all meters keeps it. Once the hold timer fires, the level falls
 * linearly over 2 s to -60 dB. processBlock stages a mono fold-down of input and output, and each
 * AnalyserFeedTimer tick pushes the staged block into the FIFO rings and restarts the hold timer
 * after a rise.
 */
#include "helpers/ProcessorHelpers.h"

#include <gtest/gtest.h>

namespace
{
    // 480 samples at 48 kHz is 10 ms, so 100 blocks make one second, and the 2 s fall from 0 to
    // -60 dB is at -30 dB after 100 blocks.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;

    // A double-precision block with every channel at one value; calculateLevel is fed these, while
    // processBlock takes the float blocks built below.
    juce::AudioBuffer<double> constantBlock (int numChannels, double value, int numSamples = blockSize)
    {
        juce::AudioBuffer<double> buffer (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, numSamples);

        return buffer;
    }

    /** A processor prepared for the meters (2 s ramps at 48 kHz). */
    struct MeterFixture : testing::Test
    {
        // Each test starts from a prepared processor, with its meters at their rest level.
        MeterFixture() { processor.prepareToPlay (sampleRate, blockSize); }
        PluginProcessor processor;
    };

    // Channel 1 is written only when present, so the same helper builds the blocks of a
    // one-channel instance.
    juce::AudioBuffer<float> floatBlock (int numChannels, float left, float right, int numSamples = blockSize)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            buffer.setSample (0, i, left);
            if (numChannels > 1)
                buffer.setSample (1, i, right);
        }

        return buffer;
    }
} // namespace

// -60 dB is the rest level a fall ends at, not the -100 dB reading of silence.
TEST_F (MeterFixture, MetersRestAtTheFloorAfterPrepare)
{
    for (int meter = 0; meter < 4; ++meter)
        EXPECT_EQ (processor.getMeterLevelDb (meter), -60.0f);
}

// Even without any prepareToPlay, the meters read the same -60 dB as the fixture's prepared
// processor.
TEST (LevelMeters, MetersReadTheFloorBeforeTheProcessorIsFirstPrepared)
{
    PluginProcessor unprepared;
    for (int meter = 0; meter < 4; ++meter)
        EXPECT_EQ (unprepared.getMeterLevelDb (meter), -60.0f) << meter;
}

TEST_F (MeterFixture, APeakIsMeasuredInDecibelsWithSilenceAtMinusOneHundred)
{
    struct Case { double peak; double expectedDb; };

    for (const auto& c : { Case { 1.0, 0.0 }, Case { 0.5, -6.0206 }, Case { -0.25, -12.0412 }, Case { 1.0e-6, -100.0 } })
    {
        PluginProcessor::Level level;
        // 96000 is 2 s of samples at 48 kHz, the fixture's ramp length.
        level.reset (96000);
        level.setCurrentAndTargetValue (-200.0); // below anything measurable, so every block rises
        auto block = constantBlock (2, 0.0);
        // One sample carries the peak; the last argument of calculateLevel picks the channel read,
        // here channel 0.
        block.setSample (0, 17, c.peak);
        processor.calculateLevel (level, block, 0);
        EXPECT_NEAR (level.getCurrentValue(), c.expectedDb, 1.0e-3) << c.peak;
    }

    // A level never reset still takes a rise: all-zero samples on channel 1 read -100 dB, not
    // negative infinity.
    PluginProcessor::Level level;
    level.setCurrentAndTargetValue (-200.0);
    auto silence = constantBlock (2, 0.0);
    processor.calculateLevel (level, silence, 1);
    EXPECT_EQ (level.getCurrentValue(), -100.0);
}

TEST_F (MeterFixture, LevelsRiseAtOnceHoldThenFallLinearlyToTheRestLevel)
{
    auto loud = constantBlock (2, 1.0);
    auto silence = constantBlock (2, 0.0);
    auto& level = processor.meterInLeft;

    // Full scale is 0 dB, reached within the same block with no ramp.
    processor.calculateLevel (level, loud, 0);
    EXPECT_EQ (level.getCurrentValue(), 0.0);

    // 50 blocks is half a second of silence, yet the level stays at 0 dB because the hold timer
    // has not fired.
    for (int i = 0; i < 50; ++i)
        processor.calculateLevel (level, silence, 0);

    EXPECT_EQ (level.getCurrentValue(), 0.0); // held

    processor.timerCallback (PluginProcessor::AnalyserFeedTimer); // restarts the hold timer
    // Firing the hold timer after the tick's restart marks the hold expired; only then does the
    // next block start the fall.
    processor.timerCallback (PluginProcessor::MeterHoldTimer);
    processor.calculateLevel (level, silence, 0); // the fall starts here

    for (int i = 0; i < 100; ++i) // one second of audio: halfway down
        processor.calculateLevel (level, silence, 0);

    EXPECT_NEAR (level.getCurrentValue(), -30.0, 0.01);

    for (int i = 0; i < 100; ++i)
        processor.calculateLevel (level, silence, 0);

    // After 200 blocks, 2 s of audio, the fall has reached -60 dB exactly.
    EXPECT_EQ (level.getCurrentValue(), -60.0);

    for (int i = 0; i < 10; ++i)
        processor.calculateLevel (level, silence, 0);

    EXPECT_EQ (level.getCurrentValue(), -60.0); // never below the rest level
}

// The hold is one flag for every meter. A rise on any meter clears meterHoldExpired, yet a meter
// already falling keeps falling while the meter that rose holds.
TEST_F (MeterFixture, TheHoldIsSharedButAFallThatHasBegunRunsOn)
{
    auto loud = constantBlock (2, 1.0);
    auto quiet = constantBlock (2, 0.01); // -40 dB
    auto silence = constantBlock (2, 0.0);

    processor.calculateLevel (processor.meterOutLeft, loud, 0);
    processor.timerCallback (PluginProcessor::AnalyserFeedTimer);
    processor.timerCallback (PluginProcessor::MeterHoldTimer);
    processor.calculateLevel (processor.meterOutLeft, silence, 0); // out left starts falling
    processor.calculateLevel (processor.meterInRight, quiet, 1);   // in right rises: hold restarts
    // Zero means the hold is running again, for every meter.
    EXPECT_EQ (processor.meterHoldExpired.load(), 0);

    for (int i = 0; i < 100; ++i)
    {
        // Each step is 10 ms on both meters, so 100 steps are one second.
        processor.calculateLevel (processor.meterOutLeft, silence, 0);
        processor.calculateLevel (processor.meterInRight, silence, 1);
    }

    EXPECT_NEAR (processor.meterOutLeft.getCurrentValue(), -30.0, 0.01); // still falling
    EXPECT_EQ (processor.meterInRight.getCurrentValue(), -40.0);          // holding
}

TEST_F (MeterFixture, ARiseAsksTheMessageThreadToRestartTheHoldTimer)
{
    // The hold timer does not run until a rise has been seen by a tick.
    EXPECT_FALSE (processor.isTimerRunning (PluginProcessor::MeterHoldTimer));

    auto loud = constantBlock (2, 1.0);
    processor.calculateLevel (processor.meterInLeft, loud, 0);
    EXPECT_FALSE (processor.isTimerRunning (PluginProcessor::MeterHoldTimer)); // not from the render thread

    // The analyser tick runs on the message thread; it sees the rise and starts the hold timer
    // there.
    processor.timerCallback (PluginProcessor::AnalyserFeedTimer);
    EXPECT_TRUE (processor.isTimerRunning (PluginProcessor::MeterHoldTimer));
}

// The hold timer started for the half-scale peak fires after the full-scale rise but before any
// tick has restarted it. That firing must not end the hold the newer peak is owed.
TEST_F (MeterFixture, AHoldTimerFiringBeforeTheRestartOfALaterRiseDoesNotEndTheHold)
{
    auto halfScale = constantBlock (2, 0.5);
    auto fullScale = constantBlock (2, 1.0);
    auto silence = constantBlock (2, 0.0);
    auto& level = processor.meterInLeft;

    processor.calculateLevel (level, halfScale, 0);
    processor.timerCallback (PluginProcessor::AnalyserFeedTimer); // hold timer started

    // Two seconds later a louder peak arrives just before the running hold timer fires, and the
    // next analyser tick has not restarted it yet.
    processor.calculateLevel (level, fullScale, 0);
    processor.timerCallback (PluginProcessor::MeterHoldTimer);
    // Still zero, because the firing belongs to the earlier rise.
    EXPECT_EQ (processor.meterHoldExpired.load(), 0);

    for (int i = 0; i < 50; ++i) // half a second
        processor.calculateLevel (level, silence, 0);

    // Half a second later the level is still held at 0 dB.
    EXPECT_EQ (level.getCurrentValue(), 0.0);

    processor.timerCallback (PluginProcessor::AnalyserFeedTimer); // the restart for the louder peak
    processor.timerCallback (PluginProcessor::MeterHoldTimer);    // two seconds after it
    // One means the hold has expired.
    EXPECT_EQ (processor.meterHoldExpired.load(), 1);

    // The first block after expiry starts the fall, and the second moves the level below 0 dB.
    processor.calculateLevel (level, silence, 0);
    processor.calculateLevel (level, silence, 0);
    EXPECT_LT (level.getCurrentValue(), 0.0); // now it falls
}

// A one-channel instance measures only its left channel. A 0.5 block reads -6.02 dB on meters 0
// and 2, while meters 1 and 3 stay at -60 dB.
TEST (LevelMeters, AMonoInstanceKeepsItsRightMetersAtTheFloor)
{
    PluginProcessor processor;
    // The helper prepares with one channel, and hostInputChannels records that count.
    test_helpers::prepare (processor, sampleRate, blockSize, 1);
    EXPECT_EQ (processor.hostInputChannels, 1);

    auto block = floatBlock (1, 0.5f, 0.0f);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);

    EXPECT_NEAR (processor.getMeterLevelDb (0), -6.02f, 0.01f);
    EXPECT_EQ (processor.getMeterLevelDb (1), -60.0f);
    EXPECT_NEAR (processor.getMeterLevelDb (2), -6.02f, 0.01f);
    EXPECT_EQ (processor.getMeterLevelDb (3), -60.0f);

    // The right channel measures the rest level, which never rises above a reset meter.
    auto stereoBlock = constantBlock (2, 1.0);
    // Even a full-scale right channel leaves the right meter at -60 dB on this instance, since the
    // rest level is what it measures.
    processor.calculateLevel (processor.meterInRight, stereoBlock, 1);
    EXPECT_EQ (processor.meterInRight.getCurrentValue(), -60.0);
}

//==============================================================================
TEST (AnalyserFeed, TheFoldDownAveragesLeftAndRightOrCopiesMono)
{
    PluginProcessor processor;
    processor.prepareToPlay (sampleRate, 64);
    juce::AudioBuffer<float> taken;

    auto stereo = constantBlock (2, 0.0, 64);
    for (int i = 0; i < 64; ++i)
    {
        stereo.setSample (0, i, i % 2 == 0 ? 1.0 : 0.25);
        stereo.setSample (1, i, i % 2 == 0 ? -1.0 : 0.75);
    }

    processor.processFIFO (stereo, processor.inputStaging);
    // read resizes taken to the staged samples, so its sample count shows how many were staged.
    processor.inputStaging.read (taken);
    ASSERT_EQ (taken.getNumSamples(), 64);
    EXPECT_EQ (taken.getSample (0, 0), 0.0f);
    EXPECT_EQ (taken.getSample (0, 1), 0.5f);

    auto mono = constantBlock (1, 0.3, 10);
    processor.processFIFO (mono, processor.inputStaging);
    processor.inputStaging.read (taken);
    ASSERT_EQ (taken.getNumSamples(), 10);
    EXPECT_EQ (taken.getSample (0, 9), 0.3f);
}

// Each tick feeds the 256 staged samples, so three ticks feed 768. The first 512 form one analyser
// block, which enters the ring only when sample 513 arrives on the third tick.
TEST (AnalyserFeed, EachTickFeedsTheLatestBlockAndSilenceWhileStopped)
{
    PluginProcessor processor;
    processor.prepareToPlay (sampleRate, 256);
    juce::MidiBuffer midi;

    auto block = floatBlock (2, 0.5f, 0.5f, 256);
    processor.processBlock (block, midi); // no play head: counts as playing
    block = floatBlock (2, 0.5f, 0.5f, 256);
    processor.processBlock (block, midi); // only the latest block is fed
    processor.timerCallback (PluginProcessor::AnalyserFeedTimer);
    processor.timerCallback (PluginProcessor::AnalyserFeedTimer); // the same block again

    // 512 samples: exactly one full analyser block, which enters the ring with the next sample.
    EXPECT_EQ (processor.inputFifo.getNumCompleteBuffersAvailable(), 0);
    processor.timerCallback (PluginProcessor::AnalyserFeedTimer);
    ASSERT_EQ (processor.inputFifo.getNumCompleteBuffersAvailable(), 1);
    ASSERT_EQ (processor.outputFifo.getNumCompleteBuffersAvailable(), 1);

    juce::AudioBuffer<float> taken;
    ASSERT_TRUE (processor.inputFifo.getAudioBuffer (taken));
    EXPECT_EQ (taken.getNumSamples(), 512);
    // The fold-down of two channels at 0.5 is 0.5 throughout the block.
    EXPECT_EQ (taken.getMagnitude (0, 0, 512), 0.5f);

    struct StoppedPlayHead : juce::AudioPlayHead
    {
        // A default PositionInfo is not playing, so blocks processed from here on count as
        // stopped.
        juce::Optional<PositionInfo> getPosition() const override { return PositionInfo {}; }
    } stopped;

    processor.setPlayHead (&stopped);
    processor.processBlock (block, midi);

    // At 256 samples a tick, 3 ticks of signal and 5 of silence make 2048 samples, four 512-sample
    // blocks. The fourth waits for its next sample and one was already taken above, leaving two.
    for (int tick = 0; tick < 5; ++tick)
        processor.timerCallback (PluginProcessor::AnalyserFeedTimer);

    // The block that was being filled when the transport stopped still holds some signal; the
    // blocks after it are silent.
    ASSERT_EQ (processor.inputFifo.getNumCompleteBuffersAvailable(), 2);
    ASSERT_TRUE (processor.inputFifo.getAudioBuffer (taken));
    ASSERT_TRUE (processor.inputFifo.getAudioBuffer (taken));
    EXPECT_EQ (taken.getMagnitude (0, 0, 512), 0.0f);
}

// The whole host block is staged, even past the prepared 256, up to getStagingCapacity; the last
// case, 100 beyond capacity, stages exactly the capacity.
TEST (AnalyserFeed, AHostBlockLargerThanThePreparedSizeIsStagedWhole)
{
    PluginProcessor processor;
    processor.prepareToPlay (sampleRate, 256);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> taken;

    for (const auto numSamples : { 600, 513, 256, 1, processor.getStagingCapacity() + 100 })
    {
        SCOPED_TRACE (numSamples);
        juce::AudioBuffer<float> block (2, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            block.setSample (0, i, (float) (i % 97) / 100.0f);
            block.setSample (1, i, -(float) (i % 89) / 200.0f);
        }

        const auto staged = juce::jmin (numSamples, processor.getStagingCapacity());
        // The input fold-down is computed before processBlock, which works in place and leaves the
        // output in the block; the output check below reads the block after processing.
        std::vector<float> inputFoldDown ((size_t) staged);

        for (int i = 0; i < staged; ++i)
            inputFoldDown[(size_t) i] = (float) (((double) block.getSample (0, i) + (double) block.getSample (1, i)) * 0.5);

        processor.processBlock (block, midi);

        processor.inputStaging.read (taken);
        ASSERT_EQ (taken.getNumSamples(), staged);
        for (int i = 0; i < staged; ++i)
            ASSERT_EQ (taken.getSample (0, i), inputFoldDown[(size_t) i]) << i;

        processor.outputStaging.read (taken);
        ASSERT_EQ (taken.getNumSamples(), staged);
        for (int i = 0; i < staged; ++i)
            ASSERT_NEAR (taken.getSample (0, i), (block.getSample (0, i) + block.getSample (1, i)) * 0.5f, 1.0e-6f) << i;
    }

    // A block whose last slice is one sample still feeds the analyser on the next tick.
    juce::AudioBuffer<float> block (2, 257);
    block.clear();
    processor.processBlock (block, midi);
    const auto before = processor.inputFifo.getNumCompleteBuffersAvailable();
    processor.timerCallback (PluginProcessor::AnalyserFeedTimer);
    processor.timerCallback (PluginProcessor::AnalyserFeedTimer);
    EXPECT_GT (processor.inputFifo.getNumCompleteBuffersAvailable(), before);
}

// Before the first prepareToPlay, a tick stages nothing and completes no analyser block.
TEST (AnalyserFeed, NothingIsFedBeforeTheFirstPrepare)
{
    PluginProcessor processor;
    processor.timerCallback (PluginProcessor::AnalyserFeedTimer);
    EXPECT_EQ (processor.inputStaging.getNumSamples(), 0);
    EXPECT_EQ (processor.inputFifo.getNumCompleteBuffersAvailable(), 0);
}

//==============================================================================
TEST (SampleFifo, BlocksEnterTheRingOneSampleAfterTheyFill)
{
    // With 512-sample blocks, samples 0 to 1023 fill two blocks, yet only the first is in the ring
    // until sample 1024 arrives.
    SingleChannelSampleFifo<juce::AudioBuffer<float>> fifo (0);
    fifo.prepare (512);

    for (int i = 0; i < 1024; ++i)
        fifo.pushNextSampleIntoFifo ((float) i);

    EXPECT_EQ (fifo.getNumCompleteBuffersAvailable(), 1);
    fifo.pushNextSampleIntoFifo (1024.0f);
    EXPECT_EQ (fifo.getNumCompleteBuffersAvailable(), 2);

    juce::AudioBuffer<float> taken;
    ASSERT_TRUE (fifo.getAudioBuffer (taken));
    // Blocks come out oldest first, with samples in push order: the first holds 0 to 511, and the
    // second starts at 512.
    EXPECT_EQ (taken.getSample (0, 0), 0.0f);
    EXPECT_EQ (taken.getSample (0, 511), 511.0f);
    ASSERT_TRUE (fifo.getAudioBuffer (taken));
    EXPECT_EQ (taken.getSample (0, 0), 512.0f);
    EXPECT_FALSE (fifo.getAudioBuffer (taken));
}

TEST (SampleFifo, AFullRingDropsTheOldestBlockAndPrepareKeepsWaitingBlocks)
{
    using Fifo = SingleChannelSampleFifo<juce::AudioBuffer<float>>;
    Fifo fifo (0);
    fifo.prepare (4);

    // Three more blocks than the ring holds, each filled with its own index so the survivors can
    // be told apart.
    constexpr int numFilled = Fifo::numBlocks + 3;

    for (int block = 0; block < numFilled; ++block)
        for (int i = 0; i < 4; ++i)
            fifo.pushNextSampleIntoFifo ((float) block);

    // This sample starts a new block and pushes the last full one into a ring already full, so
    // blocks 0 to 2 were dropped; the new block stays pending.
    fifo.pushNextSampleIntoFifo (-1.0f); // the last filled block enters a full ring
    EXPECT_EQ (fifo.getNumCompleteBuffersAvailable(), Fifo::numBlocks);

    // The newest blocks wait, oldest first; the first three were dropped.
    juce::AudioBuffer<float> taken;

    // The survivors, blocks 3 to numFilled - 1, come out in order.
    for (int block = numFilled - Fifo::numBlocks; block < numFilled; ++block)
    {
        ASSERT_TRUE (fifo.getAudioBuffer (taken));
        EXPECT_EQ (taken.getSample (0, 0), (float) block);
        EXPECT_EQ (taken.getSample (0, 3), (float) block);
    }

    EXPECT_FALSE (fifo.getAudioBuffer (taken));

    // A new prepare keeps the ring positions: waiting blocks stay waiting.
    SingleChannelSampleFifo<juce::AudioBuffer<float>> other (0);
    other.prepare (4);

    for (int i = 0; i < 4 * 3; ++i)
        other.pushNextSampleIntoFifo (1.0f);

    ASSERT_EQ (other.getNumCompleteBuffersAvailable(), 2);
    other.prepare (4);
    EXPECT_EQ (other.getNumCompleteBuffersAvailable(), 2);
}
