// The processor under hostile use: random parameter values at every block, every rate, block
// sizes from 1 to beyond the prepared maximum, and automation from another thread.

#include "helpers/ProcessorHelpers.h"
#include "helpers/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
    using test_helpers::prepare;

    // Sets count randomly chosen parameters, repeats possible, to random normalised values through
    // the host path, the way automation reaches the processor.
    void randomiseParameters (PluginProcessor& processor, juce::Random& random, int count)
    {
        const auto& parameters = processor.getParameters();

        for (int i = 0; i < count; ++i)
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
    }

    /** Fails the test at the first sample that is not finite, not normal (but zero), or absurdly loud. */
    void expectHealthy (const juce::AudioBuffer<float>& buffer, const std::string& where)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto x = buffer.getSample (channel, i);
                ASSERT_TRUE (std::isfinite (x)) << where << " channel " << channel << " sample " << i;
                // A subnormal sample passes isfinite, so it needs its own check.
                ASSERT_NE (std::fpclassify (x), FP_SUBNORMAL) << where;
                // The bound of 1000 catches runaway values that are still finite.
                ASSERT_LT (std::abs (x), 1000.0f) << where;
            }
        }
    }
} // namespace

TEST (ChainRobustness, OutputStaysFiniteForRandomSettingsAtEveryRateAndBlockSize)
{
    // A fixed seed makes every sequence of settings and noise reproducible.
    juce::Random random (2024);
    // 1 and 7 are tiny and odd sizes; 2048 and 4096 exceed the 512 prepared below.
    const int blockSizes[] { 1, 7, 64, 511, 512, 2048, 4096 };

    // Each rate gets a fresh processor, prepared at that rate.
    for (const auto rate : { 32000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        PluginProcessor processor;
        prepare (processor, rate, 512);
        juce::MidiBuffer midi;

        for (int block = 0; block < 60; ++block)
        {
            randomiseParameters (processor, random, 12);
            // Sizes cycle by block index, so each of the 7 is used 8 or 9 times over the 60
            // blocks.
            auto buffer = test_helpers::makeNoise<float> (2, blockSizes[(size_t) block % std::size (blockSizes)], random);
            processor.processBlock (buffer, midi);
            expectHealthy (buffer, std::to_string (rate) + " Hz, block " + std::to_string (block));

            // An ASSERT failure inside expectHealthy returns only from the helper, so the test
            // checks here and stops instead of rendering on.
            if (HasFatalFailure())
                return;
        }
    }
}

TEST (ChainRobustness, EveryStageAtItsExtremesStaysFinite)
{
    PluginProcessor processor;
    prepare (processor, 32000.0, 256);
    juce::MidiBuffer midi;
    juce::Random random (5);

    for (const auto extreme : { 0.0f, 1.0f })
    {
        // Every parameter, bypass included, goes to the normalised minimum, then the maximum.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (extreme);

        // Bypass is forced off afterwards, so the stages still process on the pass where every
        // parameter is at its maximum.
        processor.getBypassParameter()->setValueNotifyingHost (0.0f);

        for (int block = 0; block < 40; ++block)
        {
            auto buffer = test_helpers::makeNoise<float> (2, 256, random);
            processor.processBlock (buffer, midi);
            expectHealthy (buffer, "all parameters at " + std::to_string (extreme));

            if (HasFatalFailure())
                return;
        }
    }
}

TEST (ChainRobustness, EveryParameterReachesTheChainsAsALegalValueWhateverItIsSent)
{
    PluginProcessor processor;
    prepare (processor, 48000.0, 256);
    juce::MidiBuffer midi;
    juce::Random random (12);

    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();
    // NaN, infinities, huge magnitudes and values outside the normalised range. Each is sent
    // twice: normalised through the host, then in plain units straight to parameterChanged.
    const float hostile[] { nan, inf, -inf, 1.0e30f, -1.0e30f, -5.0f, 7.0f };

    const auto render = [&] (const std::string& where) {
        auto buffer = test_helpers::makeNoise<float> (2, 256, random);
        processor.processBlock (buffer, midi);
        expectHealthy (buffer, where);

        // Also runs a unit impulse through iirChain directly, so a bad value held there fails on
        // that chain's own output.
        juce::AudioBuffer<double> impulse (1, 256);
        impulse.clear();
        impulse.setSample (0, 0, 1.0);
        processor.iirChain.process (impulse);

        for (int i = 0; i < impulse.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (impulse.getSample (0, i))) << where << " (IIR chain) sample " << i;
    };

    // Both chains must hold the expected value; getParameterValue's optional is dereferenced, so
    // each chain must know the identifier.
    const auto expectHeld = [&] (const juce::String& identifier, float expected, float tolerance, const std::string& where) {
        for (auto* chain : { &processor.mainChain, &processor.iirChain })
            EXPECT_NEAR (*chain->getParameterValue (identifier), expected, tolerance) << where << ", " << chain->getName();
    };

    for (const auto& spec : parameterTable)
    {
        if (! processor.mainChain.getParameterValue (*spec.identifier).has_value())
            continue; // no processing reads it

        // NaN falls back to the default clamped into range.
        const auto legalDefault = juce::jlimit (spec.minimum, spec.maximum, spec.defaultValue);
        auto* parameter = processor.apvts.getParameter (*spec.identifier);

        for (const auto value : hostile)
        {
            const auto where = std::string (spec.name) + " sent " + std::to_string (value);

            // The tree calls back only on a change: let the chains hold what it holds first.
            processor.parameterChanged (*spec.identifier, processor.apvts.getRawParameterValue (*spec.identifier)->load());

            // Through the host, normalised: JUCE clamps all but NaN to the range.
            parameter->setValueNotifyingHost (value);
            // JUCE clamps the host value to [0, 1]. So 7, inf and 1e30 land on the maximum, and
            // -5, -inf and -1e30 on the minimum. NaN must leave the legal default.
            const auto fromHost = std::isnan (value) ? legalDefault : value >= 1.0f ? spec.maximum : spec.minimum;
            // The tolerance is 1e-4 of the range, because the value goes through normalisation and
            // back.
            expectHeld (*spec.identifier, fromHost, 1.0e-4f * (spec.maximum - spec.minimum), where + " by the host");
            render (where + " by the host");

            // Straight to the listener, in plain units.
            processor.parameterChanged (*spec.identifier, value);
            // On the listener path a finite value is clamped in plain units and held exactly. For
            // example, 7.0f becomes spec.maximum when that lies below 7. Any non-finite value
            // gives the legal default.
            const auto plain = std::isfinite (value) ? juce::jlimit (spec.minimum, spec.maximum, value) : legalDefault;
            expectHeld (*spec.identifier, plain, 0.0f, where + " to the listener");
            render (where + " to the listener");

            if (HasFatalFailure())
                return;
        }

        // Restores the default, then resyncs the chains by hand, because the tree calls back only
        // on a change.
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        processor.parameterChanged (*spec.identifier, processor.apvts.getRawParameterValue (*spec.identifier)->load());
    }
}

TEST (ChainRobustness, AutomationFromAnotherThreadWhileBlocksRun)
{
    PluginProcessor processor;
    prepare (processor, 48000.0, 256);

    std::atomic<bool> done { false };
    // Writes parameters continuously from a second thread, with its own Random, so the two threads
    // share no generator.
    std::thread automation ([&] {
        juce::Random random (77);
        while (! done.load())
            randomiseParameters (processor, random, 1);
    });

    juce::Random random (78);
    juce::MidiBuffer midi;

    // Stopping through the loop condition rather than returning still reaches the join below. A
    // std::thread destroyed while joinable terminates the program.
    for (int block = 0; block < 400 && ! HasFatalFailure(); ++block)
    {
        auto buffer = test_helpers::makeNoise<float> (2, 256, random);
        processor.processBlock (buffer, midi);
        expectHealthy (buffer, "block " + std::to_string (block));
    }

    // done must be set before join; otherwise the automation loop never ends and join waits
    // forever.
    done = true;
    automation.join();
}

TEST (ChainRobustness, TheProcessorReportsTheChainLatencyAtPrepareAndWithinATimerTick)
{
    PluginProcessor processor;
    // The parameter is set before prepare, so prepare reports the latency of the chain set up this
    // way.
    processor.apvts.getParameter (pOsButton)->setValueNotifyingHost (1.0f);
    prepare (processor, 48000.0, 512);

    const auto atX8 = processor.getLatencySamples();
    EXPECT_GT (atX8, 0);
    EXPECT_EQ (atX8, processor.mainChain.getLatencySamples());

    // This setting lowers the chain's latency, as the final check expects.
    processor.apvts.getParameter (pFixOsX2Btn)->setValueNotifyingHost (1.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi); // the chain applies the change on its thread
    EXPECT_EQ (processor.getLatencySamples(), atX8); // not reported from the render thread

    // The timer callback with AnalyserFeedTimer is where the processor reports the chain's new
    // latency.
    processor.timerCallback (PluginProcessor::AnalyserFeedTimer);
    EXPECT_EQ (processor.getLatencySamples(), processor.mainChain.getLatencySamples());
    EXPECT_LT (processor.getLatencySamples(), atX8);
}
