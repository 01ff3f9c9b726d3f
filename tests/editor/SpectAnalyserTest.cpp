/*
 * Tests for the spectrum analyser component on a processor prepared at 48 kHz. Samples are pushed
 * into the processor's input and output feeds, a timer tick turns them into spectra and paths, and
 * images painted from the component are checked at the columns where chosen bins land. sineAtBin
 * makes sines lying exactly on transform bins, and columnOfBin repeats the analyser's
 * log-frequency x mapping, so pixels can be checked at known places. Other tests cover repaint
 * economy, the empty start, a zero sample rate and how much audio the feeds keep without an
 * editor.
 */
#include "editor/SpectAnalyserComponent.h"
#include "helpers/ComponentHelpers.h"
#include "helpers/ProcessorHelpers.h"
#include "shared/GraphColours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int width = 911, height = 200;

    /** A sine at the centre of a transform bin (any rate). */
    float sineAtBin (int bin, int n)
    {
        const auto period = PathProducer::fftSize;
        // Taking (n * bin) modulo the period keeps the phase exact over long runs and makes the
        // sine independent of the sample rate. Even n = 512000 at bin 256 stays well inside int.
        return (float) std::sin (juce::MathConstants<double>::twoPi * ((n * bin) % period) / period);
    }

    /** The column of a bin's point at 48 kHz, shifted as the analyser draws it. */
    int columnOfBin (int bin)
    {
        // x is width times log10 of the bin's frequency over log10 of the Nyquist frequency,
        // floored. The shift is 0.005 * 911 = 4.555, truncated to 4 pixels.
        const auto x = std::floor ((float) width * std::log10 ((float) bin * (float) sampleRate / PathProducer::fftSize)
                                   / std::log10 (0.5f * (float) sampleRate));
        return (int) x + (int) (0.005f * (float) width);
    }

    bool isTransparent (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;

        return true;
    }

    bool alike (juce::Colour a, juce::Colour b)
    {
        // Allows 3 per channel for rounding in blending and antialiasing.
        const auto near = [] (juce::uint8 u, juce::uint8 v) { return std::abs ((int) u - (int) v) <= 3; };
        return near (a.getAlpha(), b.getAlpha()) && near (a.getRed(), b.getRed()) && near (a.getGreen(), b.getGreen())
               && near (a.getBlue(), b.getBlue());
    }

    /** A processor prepared at 48 kHz and an analyser of the response graph's size on it. */
    struct SpectAnalyserTest : testing::Test
    {
        SpectAnalyserTest()
        {
            test_helpers::prepare (processor, sampleRate, 512);
            analyser.setSize (width, height);
        }

        /** Pushes one 512-sample block of each signal into the processor's feeds, then ticks. */
        void tick (const std::function<float (int)>& input, const std::function<float (int)>& output)
        {
            // sampleIndex carries on across ticks, so each sine stays continuous from block to
            // block.
            for (int i = 0; i < 512; ++i, ++sampleIndex)
            {
                processor.inputFifo.pushNextSampleIntoFifo (input (sampleIndex));
                processor.outputFifo.pushNextSampleIntoFifo (output (sampleIndex));
            }

            // One analyser tick per block, the order the component's own timer would see.
            analyser.timerCallback();
        }

        PluginProcessor processor;
        // Declared after the processor, so it is built on a finished processor and destroyed
        // before it.
        SpectAnalyserComponent analyser { processor };
        int sampleIndex = 0;
    };
} // namespace

TEST_F (SpectAnalyserTest, StartsHiddenTransparentAndTickingWithoutTakingClicks)
{
    EXPECT_TRUE (analyser.inputHidden);
    EXPECT_TRUE (analyser.outputHidden);
    EXPECT_FALSE (analyser.isOpaque());

    // Both start opposite to the expected values, so the checks prove the call wrote them.
    bool takesClicks = true, childrenTakeClicks = false;
    analyser.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks);
    EXPECT_TRUE (childrenTakeClicks);

    EXPECT_TRUE (analyser.isTimerRunning());
    EXPECT_EQ (analyser.getTimerInterval(), SpectAnalyserComponent::tickIntervalMs);
}

TEST_F (SpectAnalyserTest, FillsTheShownSpectraOutputOverInputOnlyWhileTheTransportPlays)
{
    // The input holds a sine at bin 32, the output the same and one at bin 256.
    const auto input = [] (int n) { return sineAtBin (32, n); };
    const auto output = [] (int n) { return 0.5f * (sineAtBin (32, n) + sineAtBin (256, n)); };

    // 30 blocks of 512, 15360 samples per feed, give the analyser audio for its transforms before
    // any painting.
    for (int t = 0; t < 30; ++t)
        tick (input, output);

    const auto inputColour = juce::Colour (0xa6ffff00);
    // The output colour at the same alpha as the input's; both is the output drawn over the input
    // where the curves overlap.
    const auto outputColour = curve1Colour.withAlpha ((juce::uint8) 0xa6);
    const auto both = inputColour.overlaidWith (outputColour);
    const auto none = juce::Colours::transparentBlack;

    struct Case { bool playing, inputShown, outputShown; juce::Colour atBin32, atBin256; };

    // At bin 256 only the output has energy, so with the output hidden nothing is drawn there.
    // With the transport stopped nothing is drawn even with both curves shown.
    for (const auto& c : { Case { true, true, true, both, outputColour }, Case { true, true, false, inputColour, none },
                           Case { true, false, true, outputColour, outputColour }, Case { true, false, false, none, none },
                           Case { false, true, true, none, none } })
    {
        SCOPED_TRACE (testing::Message() << "playing " << c.playing << ", input " << c.inputShown << ", output " << c.outputShown);
        processor.isPlaying = c.playing;
        analyser.inputHidden = ! c.inputShown;
        analyser.outputHidden = ! c.outputShown;

        const auto image = test_helpers::paintToImage (analyser);
        EXPECT_TRUE (alike (image.getPixelAt (columnOfBin (32), height / 2), c.atBin32)) << image.getPixelAt (columnOfBin (32), height / 2).toDisplayString (true);
        EXPECT_TRUE (alike (image.getPixelAt (columnOfBin (256), height / 2), c.atBin256)) << image.getPixelAt (columnOfBin (256), height / 2).toDisplayString (true);

        // Far from both sines the spectra lie below the bottom edge.
        EXPECT_EQ (image.getPixelAt (columnOfBin (900), height - 1).getAlpha(), 0);

        // When neither sampled pixel should be drawn, no pixel anywhere may be drawn.
        if (c.atBin32 == none && c.atBin256 == none)
        {
            EXPECT_TRUE (isTransparent (image));
        }
    }
}

TEST_F (SpectAnalyserTest, RepaintsOnlyWhenWhatItDrawsChangesSoSettledSilenceCostsNoDrawing)
{
    const auto silence = [] (int) { return 0.0f; };
    const auto sine = [] (int n) { return sineAtBin (32, n); };

    processor.isPlaying = true;
    analyser.inputHidden = analyser.outputHidden = false;
    analyser.setVisible (true);
    const auto repaints = test_helpers::RepaintRecorder::installOn (analyser);

    // Ticks of each kind after the last, and whether any of them repaints.
    struct Step { const char* name; int numTicks; std::function<float (int)> input; std::function<void()> change; bool repaints; };
    // Settling silence repaints while the spectra fall, and a further 40 ticks repaint nothing.
    // Hiding the input or stopping the transport repaints on the next tick, and a sine while
    // stopped stays undrawn.
    const Step steps[] {
        { "silence, settling", 40, silence, [] {}, true },
        { "settled silence", 40, silence, [] {}, false },
        { "a sine", 4, sine, [] {}, true },
        { "silence again, settling", 100, silence, [] {}, true },
        { "settled silence again", 40, silence, [] {}, false },
        { "the input hidden", 1, silence, [this] { analyser.inputHidden = true; }, true },
        { "the transport stopped", 1, silence, [this] { processor.isPlaying = false; }, true },
        { "a sine while stopped", 10, sine, [] {}, false },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        // The change is applied before clearing the record, so only repaints made by the ticks are
        // counted.
        step.change();
        repaints->clear();
        for (int t = 0; t < step.numTicks; ++t)
            tick (step.input, step.input);
        EXPECT_EQ (repaints->any(), step.repaints);
    }
}

TEST_F (SpectAnalyserTest, DrawsNothingBeforeTheFirstSpectrum)
{
    processor.isPlaying = true;
    analyser.inputHidden = analyser.outputHidden = false;
    analyser.timerCallback(); // nothing in the feeds yet

    // With the feeds empty, no path has been produced.
    EXPECT_TRUE (analyser.inputProducer.getLatestPath().isEmpty());
    EXPECT_TRUE (isTransparent (test_helpers::paintToImage (analyser)));
}

TEST (SpectAnalyser, DrawsNothingWhileTheProcessorHasNoSampleRate)
{
    PluginProcessor processor; // not prepared: its rate is 0
    ASSERT_EQ (processor.getSampleRate(), 0.0);
    // The processor is not prepared, so the input feed is prepared by hand to accept 512-sample
    // blocks.
    processor.inputFifo.prepare (512);
    processor.isPlaying = true;

    SpectAnalyserComponent analyser (processor);
    analyser.setSize (width, height);
    analyser.inputHidden = false;

    for (int n = 0; n < 6 * 512; ++n)
        processor.inputFifo.pushNextSampleIntoFifo (sineAtBin (32, n));

    analyser.timerCallback();
    // The tick still drains the feed although it draws nothing, so complete blocks do not pile up.
    EXPECT_EQ (processor.inputFifo.getNumCompleteBuffersAvailable(), 0);
    EXPECT_TRUE (analyser.inputProducer.getLatestPath().isEmpty());
    EXPECT_TRUE (isTransparent (test_helpers::paintToImage (analyser)));
}

TEST (SpectAnalyser, AProcessorWithoutEditorKeepsAtMostOneTransformOfAudioWhichTheFirstTickTakes)
{
    PluginProcessor processor;
    test_helpers::prepare (processor, sampleRate, 512);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;

    // Ten seconds of a sine with nobody reading the feeds, then the most recent blocks silent.
    for (int t = 0; t < 1000; ++t)
    {
        for (int i = 0; i < 512; ++i)
            for (int channel = 0; channel < 2; ++channel)
                block.setSample (channel, i, t < 990 ? 0.5f * sineAtBin (32, t * 512 + i) : 0.0f);

        processor.processBlock (block, midi);
        // The processor's feed timer runs after every block, as it would with no editor reading.
        processor.timerCallback (PluginProcessor::AnalyserFeedTimer);
    }

    for (auto* feed : { &processor.inputFifo, &processor.outputFifo })
    {
        // The kept audio is capped both by the block count and by one transform's worth of
        // samples.
        EXPECT_LE (feed->getNumCompleteBuffersAvailable(), SingleChannelSampleFifo<juce::AudioBuffer<float>>::numBlocks);
        EXPECT_LE (feed->getNumCompleteBuffersAvailable() * feed->getSize(), PathProducer::fftSize);
    }

    SpectAnalyserComponent analyser (processor);
    analyser.setSize (width, height);
    // A single tick takes every kept block from both feeds.
    analyser.timerCallback();

    EXPECT_EQ (processor.inputFifo.getNumCompleteBuffersAvailable(), 0);
    EXPECT_EQ (processor.outputFifo.getNumCompleteBuffersAvailable(), 0);

    // The transform holds the most recent audio only.
    EXPECT_EQ (analyser.inputProducer.getLatestSpectrum()[32], PathProducer::floorDb);
}
