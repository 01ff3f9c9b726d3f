/*
 * Tests PluginProcessor as a host would drive it: its identity and bus layouts, the preset folder
 * on first start, bypass and empty blocks, transport state, prepare and prepare-again, latency
 * reports while a listener re-enters the processor, the modified flag, stage switches and buffer
 * conversions. A few small helpers play the host's parts. FixedPlayHead reports a fixed transport
 * state, and CountingClient counts rate notifications. ChangedDuringThePass injects a parameter
 * change in the middle of prepare's pass. HostWaitingForItsEngine answers the first latency report
 * by running a prepare, on its own thread or the reporting one, and records what it read. Tests
 * that touch the presets folder scope the shared documents folder before any processor is built,
 * because the constructor runs the folder pass.
 */
#include "helpers/ProcessorHelpers.h"
#include "helpers/Signals.h"
#include "helpers/TestHelpers.h"
#include "presets/PresetFile.h"
#include "presets/StateCodec.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
    using Set = juce::AudioChannelSet;

    /** A play head that reports a fixed transport state. */
    struct FixedPlayHead : juce::AudioPlayHead
    {
        explicit FixedPlayHead (bool shouldPlay) : playing (shouldPlay) {}

        // Only the playing flag is set; every other field keeps PositionInfo's defaults, so the
        // processor can learn nothing else from this play head.
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            return info;
        }

        // Fixed at construction; the processor can only read it through getPosition.
        bool playing;
    };

    /** Counts sample-rate notifications. */
    struct CountingClient : stk::DSPClient
    {
        // Ignores both rates and only counts calls, so a test can tell whether a prepare really
        // changed the context's rate or repeated the same one.
        void sampleRateChanged (double, double) override { ++numCalls; }
        int numCalls = 0;
    };

    using test_helpers::setPlainValue;

    /** A processor on which a change made on another thread (a state restore, automation) lands
        while prepare passes every value to the chains: right after the pass read the parameter. */
    struct ChangedDuringThePass : PluginProcessor
    {
        // On the first notification for changeAt, clears changeAt before writing laterValue. The
        // notification that this write triggers for the same identifier then passes straight
        // through instead of changing the value again. Afterwards the original, older notification
        // is forwarded, so the base class hears the newer value first and the older one last.
        void parameterChanged (const juce::String& identifier, float newValue) override
        {
            if (identifier == changeAt)
            {
                changeAt = {};
                setPlainValue (*this, identifier, laterValue); // the chains hear it at once
            }

            PluginProcessor::parameterChanged (identifier, newValue);
        }

        // Identifier whose notification triggers the change; it is empty once the change has
        // happened, which the test asserts.
        juce::String changeAt;
        // Plain value written when changeAt's notification arrives.
        float laterValue = 0.0f;
    };

    /** A host that, told of a new latency, has its engine prepare the processor meanwhile: on the
        engine's own thread while the thread that told it waits (as a host restarting the plug-in
        does when JUCE's VST3 wrapper tells it at once), or on the thread that told it (as a host
        does that activates the plug-in again where it was told). Records whether the engine's
        prepare got through and the latency read as soon as it returned. */
    struct HostWaitingForItsEngine : juce::AudioProcessorListener
    {
        // ownThread starts a thread for the prepare and makes the notifying thread wait on it;
        // tellingThread runs the prepare inline inside the listener callback.
        enum class Engine { ownThread, tellingThread };

        // Registers at once, so the first latency report after construction triggers engineWork.
        // The default work prepares at 44100 Hz with 128-sample blocks, and the first latency test
        // detects it through hostBlockSize being 128.
        explicit HostWaitingForItsEngine (PluginProcessor& p, Engine where = Engine::ownThread,
                                          std::function<void (PluginProcessor&)> work = [] (PluginProcessor& q) { q.prepareToPlay (44100.0, 128); })
            : processor (p), engineThread (where), engineWork (std::move (work))
        {
            processor.addListener (this);
        }

        // Joins the engine thread before unregistering, so a prepare still running cannot report
        // to a listener that is already gone.
        ~HostWaitingForItsEngine() override
        {
            finish();
            processor.removeListener (this);
        }

        // Only latency changes count. Every one updates lastToldLatency, but only the first starts
        // the engine's work. Later reports, including the one the engine's own prepare causes,
        // only record the latency, so a test can check that the last report carried the final
        // value.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (! details.latencyChanged)
                return;

            lastToldLatency = processor.getLatencySamples();

            // exchange returns the old flag, so exactly one caller sees false and starts the
            // engine, even if reports arrive from two threads.
            if (told.exchange (true))
                return; // the engine's own report, or the one that follows it

            firstToldLatency = lastToldLatency.load();

            // Samples the processor's and the main chain's latency the moment the engine's work
            // returns, so a test can check the value a host would read right there.
            const auto prepareAndRead = [this]
            {
                engineWork (processor);
                latencyOnReturn = processor.getLatencySamples();
                chainLatencyOnReturn = processor.mainChain.getLatencySamples();
            };

            // The prepare runs nested inside the processor's own notification; engineGotThrough is
            // set only if it returns.
            if (engineThread == Engine::tellingThread)
            {
                prepareAndRead();
                engineGotThrough = true;
                return;
            }

            // The thread signals engineDone when its prepare ends. finish() or the destructor
            // joins it even if the wait below gave up, so a prepare that was held up still ends
            // before the listener goes.
            engine = std::thread ([this, prepareAndRead]
            {
                prepareAndRead();
                engineDone.signal();
            });

            // Long enough for any prepare; a prepare waiting for a lock the teller holds never ends.
            engineGotThrough = engineDone.wait (10000);
        }

        // Parameter changes do not matter here; the override only fills in the listener interface.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        /** Waits for the engine's prepare, also one that was still held up when the host gave up. */
        void finish()
        {
            // joinable is false when no thread was started (tellingThread, or no report), and
            // after a join, so finish may be called by the test and again by the destructor.
            if (engine.joinable())
                engine.join();
        }

        PluginProcessor& processor;
        const Engine engineThread;
        const std::function<void (PluginProcessor&)> engineWork;
        // Atomic because later reports may arrive on the engine thread while the teller reads it.
        std::atomic<bool> told { false };
        // False when the ownThread wait timed out after 10000 ms, meaning the engine's prepare was
        // still blocked.
        bool engineGotThrough = false;
        // All start at -1 so that a value never written differs from a real latency of 0.
        std::atomic<int> firstToldLatency { -1 }, latencyOnReturn { -1 }, chainLatencyOnReturn { -1 }, lastToldLatency { -1 };
        juce::WaitableEvent engineDone;
        std::thread engine;
    };
} // namespace

// Each layout has one input and one output bus. Only equal mono or stereo pairs pass; mixed
// widths, a disabled input and 5.1 are refused.
TEST (PluginProcessor, ReportsItsIdentityAndAcceptsOnlyMonoToMonoAndStereoToStereo)
{
    PluginProcessor processor;
    EXPECT_EQ (processor.getName(), "K715 Calvara");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());

    // The host's bypass parameter must be the very object the tree holds under pBypassBtn, so host
    // bypass and the button share one value.
    auto* bypass = processor.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (100), "Bypass");
    EXPECT_EQ (bypass, processor.apvts.getParameter (pBypassBtn));

    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");

    // Each case carries a name that is streamed into the failure message, so a failing layout is
    // identified.
    struct Case { const char* name; Set input; Set output; bool supported; };
    const Case cases[] {
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "no input to stereo", Set::disabled(), Set::stereo(), false },
        { "5.1 to 5.1", Set::create5point1(), Set::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported) << c.name;
    }
}

// The scoped documents folder holds no presets folder yet, so construction must create it, write
// Default.K715Preset and load it.
TEST (PluginProcessor, TheFirstStartCreatesThePresetsFolderWithADefaultPresetAndLoadsIt)
{
    test_helpers::ScopedSharedDocuments documents;
    PluginProcessor processor;

    EXPECT_EQ (processor.presetsFolder, documents.presetsFolder());
    const auto defaultPreset = documents.presetsFolder().getChildFile ("Default.K715Preset");
    ASSERT_EQ (processor.presetFiles, juce::Array<juce::File> { defaultPreset });

    // The defaults, named by the folder pass like any preset.
    juce::MemoryBlock bytes;
    // Reads and decodes the file written by the constructor, to check that the preset is named
    // through the same folder pass as any other preset.
    ASSERT_TRUE (preset_file::readBytes (defaultPreset, bytes));
    const auto xml = state_codec::decode (bytes.getData(), bytes.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "K715_Calvara");
    const auto* name = xml->getChildByAttribute ("id", Globals::pPresetName);
    ASSERT_NE (name, nullptr);
    EXPECT_EQ (name->getStringAttribute ("value"), "Default");

    // Only ranged parameters have a default to compare with; the cast skips any others.
    for (const auto* parameter : processor.getParameters())
    {
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
        {
            EXPECT_EQ (ranged->getValue(), ranged->getDefaultValue()) << ranged->getParameterID();
        }
    }

    EXPECT_EQ (processor.getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString(), "Default");
    EXPECT_FALSE (processor.abStateA.isEmpty());
    // Loading the default preset fills A and B with the same non-empty state.
    EXPECT_EQ (processor.abStateA, processor.abStateB);
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

// An existing presets folder, even an empty one, must get no file written into it, and the A/B
// slots stay empty.
TEST (PluginProcessor, AnExistingPresetsFolderGetsNoDefaultPresetAgain)
{
    test_helpers::ScopedSharedDocuments documents;
    ASSERT_TRUE (documents.presetsFolder().createDirectory()); // the user deleted the Default preset

    PluginProcessor processor;

    EXPECT_TRUE (processor.presetFiles.isEmpty());
    EXPECT_EQ (documents.presetsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (processor.abStateA.isEmpty());
    EXPECT_TRUE (processor.abStateB.isEmpty());
    // -12 is Bias's default, the value a fresh processor holds when no preset was loaded.
    EXPECT_EQ (processor.apvts.getRawParameterValue (pBiasSldr)->load(), -12.0f);
}

TEST (PluginProcessor, APresetsFolderThatCannotBeCreatedLeavesAWorkingInstanceWithoutPresets)
{
    // A file where a folder of the path should be: no user, not even root, can create the folder.
    test_helpers::ScopedSharedDocuments documents;
    // A plain file sits in the path under which the presets folder would be created, so creating
    // it fails.
    ASSERT_TRUE (documents.get().getChildFile ("Orvanell").replaceWithText ("not a folder"));

    PluginProcessor processor;

    EXPECT_FALSE (processor.presetsFolder.exists());
    EXPECT_TRUE (processor.presetFiles.isEmpty());
    EXPECT_TRUE (processor.abStateA.isEmpty());

    // Processing must still work: after a 48000/64 prepare, a block carrying one 0.5 sample must
    // come out finite.
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    block.setSample (0, 0, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    EXPECT_TRUE (std::isfinite (block.getSample (0, 0)));
}

TEST (PluginProcessor, BypassedAudioPassesThroughBitForBit)
{
    // Each case pairs the host's block with the prepared size: equal (256/256), larger (1000 over
    // 256) and smaller (7 under 64). Bypass must pass audio through bit for bit in all three.
    for (const auto& [hostBlock, preparedBlock] : { std::pair { 256, 256 }, std::pair { 1000, 256 }, std::pair { 7, 64 } })
    {
        SCOPED_TRACE ("host block " + std::to_string (hostBlock) + ", prepared " + std::to_string (preparedBlock));
        PluginProcessor processor;
        test_helpers::prepare (processor, 48000.0, preparedBlock);
        // Bypass is switched on after prepare, the way a host automates it.
        setPlainValue (processor, pBypassBtn, 1.0f);

        // The fixed seed makes the noise the same on every run.
        juce::Random random (42);
        const auto input = test_helpers::makeNoise<float> (2, hostBlock, random);
        auto buffer = input;
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        // ASSERT_EQ stops the case at its first differing sample instead of reporting every sample
        // after it.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < hostBlock; ++i)
                ASSERT_EQ (buffer.getSample (channel, i), input.getSample (channel, i));
    }
}

// A zero-sample block must still read the stopped play head, yet leave the meter exactly where it
// was.
TEST (PluginProcessor, AnEmptyBlockOnlyUpdatesTheTransportState)
{
    PluginProcessor processor;
    processor.prepareToPlay (44100.0, 128);
    FixedPlayHead stopped (false);
    processor.setPlayHead (&stopped);

    const auto meterBefore = processor.getMeterLevelDb (0);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor.processBlock (empty, midi);

    EXPECT_FALSE (processor.isPlaying.load());
    EXPECT_EQ (processor.getMeterLevelDb (0), meterBefore);
}

// One processor runs one block per case, in order: stopped, rolling, then no play head, where it
// must count as playing.
TEST (PluginProcessor, TransportStateFollowsThePlayHeadAndCountsAsPlayingWithoutOne)
{
    PluginProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;

    FixedPlayHead stopped (false), rolling (true);

    struct Case { const char* name; juce::AudioPlayHead* playHead; bool expected; };
    for (const auto& c : { Case { "stopped", &stopped, false }, Case { "rolling", &rolling, true }, Case { "none", nullptr, true } })
    {
        processor.setPlayHead (c.playHead);
        processor.processBlock (buffer, midi);
        EXPECT_EQ (processor.isPlaying.load(), c.expected) << c.name;
    }
}

// Bypass is set once on the parameter. Each round then clears both chains' bypass fields directly,
// and prepare must push the parameter's 1 back into both. The second, identical prepare must not
// notify the rate client again.
TEST (PluginProcessor, PrepareRecordsTheHostSettingsAndPushesEveryValueIntoBothChains)
{
    PluginProcessor processor;
    CountingClient client;
    processor.stkContext.addClient (&client);
    setPlainValue (processor, pBypassBtn, 1.0f);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        processor.mainChain.setField (SubProcessor::bypass, 0.0f);
        processor.iirChain.setField (SubProcessor::bypass, 0.0f);
        processor.prepareToPlay (48000.0, 256);

        EXPECT_EQ (client.numCalls, 1); // only the first call changes the rate
        EXPECT_EQ (processor.stkContext.getSampleRate(), 48000.0);
        EXPECT_EQ (processor.stkContext.getRateDivisor(), 1);
        EXPECT_EQ (processor.hostSampleRate, 48000.0);
        EXPECT_EQ (processor.hostBlockSize, 256);
        EXPECT_EQ (processor.hostInputChannels, 2);
        // The host input is stereo, but the input staging buffer has one channel. The main chain
        // is prepared with two channels and the IIR chain with one.
        EXPECT_EQ (processor.inputStaging.getNumChannels(), 1);
        EXPECT_EQ (processor.inputStaging.getNumSamples(), 256);
        EXPECT_EQ (processor.outputStaging.getNumSamples(), 256);
        // The FIFO is expected at twice the prepared block: 2 × 256 = 512.
        EXPECT_EQ (processor.inputFifo.getSize(), 512);
        EXPECT_EQ (processor.mainChain.spec.numChannels, 2u);
        EXPECT_EQ (processor.iirChain.spec.numChannels, 1u);
        EXPECT_EQ (processor.irProcessor.impulseBuffer.getNumSamples(), 8192);
        EXPECT_EQ (processor.mainChain.getField (SubProcessor::bypass), 1.0f);
        EXPECT_EQ (processor.iirChain.getField (SubProcessor::bypass), 1.0f);
    }

    // client is declared after processor and so is destroyed first; it is removed before then so
    // the context holds no pointer to it.
    processor.stkContext.removeClient (&client);
}

TEST (PluginProcessor, PrepareNeverLeavesTheChainsAnOlderValueThanTheParameterHolds)
{
    // Tremor Gain starts at 20. The override writes 33 during prepare's pass, right after the pass
    // read 20; both chains must end with 33, the value the parameter holds afterwards.
    ChangedDuringThePass processor;
    setPlainValue (processor, pTremorGainSldr, 20.0f);

    processor.changeAt = pTremorGainSldr;
    processor.laterValue = 33.0f;
    processor.prepareToPlay (48000.0, 256);

    ASSERT_TRUE (processor.changeAt.isEmpty()); // the change did land during the pass
    EXPECT_EQ (test_helpers::plainValueOf (processor, pTremorGainSldr), 33.0f);
    for (auto* chain : { &processor.mainChain, &processor.iirChain })
        EXPECT_EQ (chain->getParameterValue (pTremorGainSldr), 33.0f) << chain->getName();
}

TEST (PluginProcessor, PreparingAgainUsesTheRateAndBlockSizeOfTheLastValidPrepare)
{
    PluginProcessor processor;
    // Cases run in order on one processor, each building on the last: defaults of 44100/512 before
    // any prepare, then 96000/1024, then a refused zero rate that keeps 96000/1024, then 44100/33.
    const struct { bool prepare; double rate; int blockSize; double expectedRate; int expectedBlockSize; } cases[] {
        { false, 0.0, 0, 44100.0, 512 },      // never prepared: the defaults
        { true, 96000.0, 1024, 96000.0, 1024 },
        { true, 0.0, 64, 96000.0, 1024 },     // refused
        { true, 44100.0, 33, 44100.0, 33 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        if (c.prepare)
            processor.prepareToPlay (c.rate, c.blockSize);

        processor.mainChain.spec = {}; // the settings come from the last prepare, not from the chain
        // Both chains must be re-prepared from the stored host settings, even though the main
        // chain's spec was just cleared.
        processor.prepareToPlayAgain();
        for (auto* chain : { &processor.mainChain, &processor.iirChain })
        {
            EXPECT_EQ (chain->spec.sampleRate, c.expectedRate) << chain->getName();
            EXPECT_EQ (chain->spec.maximumBlockSize, (juce::uint32) c.expectedBlockSize) << chain->getName();
        }
        EXPECT_EQ (processor.getPreparedSampleRate(), c.expectedRate);
    }
}

TEST (PluginProcessor, ReportsItsLatencyWithNoLockHeldSoThatAHostWaitingThenForAPrepareGoesOn)
{
    // Sets the normalised value 1.0, the top of the switch's range, and notifies the host, which
    // fires the processor's own listeners.
    const auto setOn = [] (PluginProcessor& p, const juce::String& identifier) { p.apvts.getParameter (identifier)->setValueNotifyingHost (1.0f); };
    // There are three ways a latency change gets reported: a host's prepare after oversampling is
    // switched on, prepareToPlayAgain after a prepare, and the analyser feed timer after a block
    // processed with the x2 option. In each, the listener prepares at 44100/128 on its own thread
    // while the reporting thread waits.
    const struct { const char* reporter; std::function<void (PluginProcessor&)> changeTheLatency, report; } cases[] {
        { "a host's prepare",
          [&] (PluginProcessor& p) { setOn (p, pOsButton); },
          [] (PluginProcessor& p) { test_helpers::prepare (p, 48000.0, 256); } },
        { "the preset bar's prepare",
          [&] (PluginProcessor& p) { test_helpers::prepare (p, 48000.0, 256); setOn (p, pOsButton); },
          [] (PluginProcessor& p) { p.prepareToPlayAgain(); } },
        { "the feed timer",
          [&] (PluginProcessor& p)
          {
              setOn (p, pOsButton);
              test_helpers::prepare (p, 48000.0, 256);
              setOn (p, pFixOsX2Btn);
              juce::AudioBuffer<float> buffer (2, 256);
              buffer.clear();
              juce::MidiBuffer midi;
              p.processBlock (buffer, midi); // the chain's latency changes on the render thread
          },
          [] (PluginProcessor& p) { p.timerCallback (PluginProcessor::AnalyserFeedTimer); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reporter);
        PluginProcessor processor;
        c.changeTheLatency (processor);
        // Latency before the report, so the test can check that the report changed it.
        const auto before = processor.getLatencySamples();

        HostWaitingForItsEngine host (processor);
        c.report (processor);
        // Joins the engine thread before any check reads the processor.
        host.finish();

        ASSERT_TRUE (host.told.load());
        EXPECT_TRUE (host.engineGotThrough);
        EXPECT_NE (processor.getLatencySamples(), before);
        // The engine's prepare came while the first report ran: its own report is not lost.
        EXPECT_EQ (processor.getLatencySamples(), processor.mainChain.getLatencySamples());
        // 128 comes from the helper's default engine work, not from the reporter's 256, so the
        // engine's prepare came last.
        EXPECT_EQ (processor.hostBlockSize, 128);
    }
}

// Each of the same three reporters runs under both kinds of host. The engine turns the x2 option
// off and prepares at 96000/128, so its latency differs from the one first reported. Reading at
// the moment the engine's prepare returns must already give the main chain's latency, and the last
// report must carry it too.
TEST (PluginProcessor, APrepareReturnsWithItsLatencyInPlaceWhileAnotherReportIsInTheHostsListener)
{
    const auto set = [] (PluginProcessor& p, const juce::String& identifier, bool on) { p.apvts.getParameter (identifier)->setValueNotifyingHost (on ? 1.0f : 0.0f); };
    const struct { const char* reporter; std::function<void (PluginProcessor&)> changeTheLatency, report; } reporters[] {
        { "a host's prepare",
          [&] (PluginProcessor& p) { set (p, pOsButton, true); },
          [] (PluginProcessor& p) { test_helpers::prepare (p, 48000.0, 256); } },
        { "the preset bar's prepare",
          [&] (PluginProcessor& p) { test_helpers::prepare (p, 48000.0, 256); set (p, pOsButton, true); },
          [] (PluginProcessor& p) { p.prepareToPlayAgain(); } },
        { "the feed timer",
          [&] (PluginProcessor& p)
          {
              set (p, pOsButton, true);
              test_helpers::prepare (p, 48000.0, 256);
              set (p, pFixOsX2Btn, true);
              juce::AudioBuffer<float> buffer (2, 256);
              buffer.clear();
              juce::MidiBuffer midi;
              p.processBlock (buffer, midi); // the chain's latency changes on the render thread
          },
          [] (PluginProcessor& p) { p.timerCallback (PluginProcessor::AnalyserFeedTimer); } },
    };
    using Engine = HostWaitingForItsEngine::Engine;
    const struct { const char* host; Engine engine; } hosts[] {
        { "a host whose engine thread prepares while it waits", Engine::ownThread },
        { "a host that prepares on the thread that told it", Engine::tellingThread },
    };

    // The engine prepares at a rate whose oversampling, and so whose latency, differs from the one reported.
    const auto engineWork = [&] (PluginProcessor& p)
    {
        set (p, pFixOsX2Btn, false);
        p.prepareToPlay (96000.0, 128);
    };

    for (const auto& h : hosts)
    {
        for (const auto& r : reporters)
        {
            SCOPED_TRACE (juce::String (h.host) + ", told by " + r.reporter);
            PluginProcessor processor;
            r.changeTheLatency (processor);

            HostWaitingForItsEngine host (processor, h.engine, engineWork);
            r.report (processor);
            host.finish();

            ASSERT_TRUE (host.told.load());
            EXPECT_TRUE (host.engineGotThrough);
            const auto chainLatency = processor.mainChain.getLatencySamples();
            // The first report's value differs from the final chain latency, so the engine's
            // prepare changed it.
            EXPECT_NE (host.firstToldLatency.load(), chainLatency); // the engine's prepare changed it
            // Read on return from the engine's prepare: the chain already has its final latency
            // then.
            EXPECT_EQ (host.chainLatencyOnReturn.load(), chainLatency);
            EXPECT_EQ (host.latencyOnReturn.load(), chainLatency); // what the host reads there
            EXPECT_EQ (processor.getLatencySamples(), chainLatency);
            // The last report seen by the host carries the final latency.
            EXPECT_EQ (host.lastToldLatency.load(), chainLatency); // no report is lost
        }
    }
}

TEST (PluginProcessor, PrepareWithoutAPositiveRateChangesNothing)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    // Zero, negative and NaN rates are each tried after a valid 48000/256 prepare. NaN fails every
    // ordered comparison, so it needs its own case. Each must leave the host settings and the
    // context rate untouched.
    for (const auto rate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN() })
    {
        processor.prepareToPlay (rate, 1024);
        EXPECT_EQ (processor.hostSampleRate, 48000.0);
        EXPECT_EQ (processor.hostBlockSize, 256);
        EXPECT_EQ (processor.stkContext.getSampleRate(), 48000.0);
    }
}

// presetModified rises only for changes made while the red-dot timer runs. The timer's callback
// clears it and stores red-dot state 1. The info-dump switch never marks the preset, but
// settingsEntryChanged does, and it also sets HostDirtyFlag. With the timer stopped, neither
// change raises the flag.
TEST (PluginProcessor, ModifiedFlagIsRaisedOnlyWhileTheRedDotTimerRuns)
{
    PluginProcessor processor;

    setPlainValue (processor, pMainOutSldr, 3.0f);
    EXPECT_FALSE (processor.presetModified.load());

    processor.startRedDotTimer();
    setPlainValue (processor, pMainOutSldr, 4.0f);
    EXPECT_TRUE (processor.presetModified.load());

    processor.timerCallback (PluginProcessor::RedDotTimer);
    EXPECT_FALSE (processor.presetModified.load());
    EXPECT_EQ ((int) processor.getEXTRAState (Globals::pRedDotState, Globals::pEXTRATree), 1);

    // The host-notification switch is no setting; a settings entry changed by the user is one.
    setPlainValue (processor, pInfoDumpBtn, 1.0f);
    EXPECT_FALSE (processor.presetModified.load());
    processor.settingsEntryChanged();
    EXPECT_TRUE (processor.presetModified.load());
    EXPECT_TRUE (processor.HostDirtyFlag);

    processor.stopRedDotTimer();
    // Cleared by hand so the checks below only see what happens with the timer stopped.
    processor.presetModified = false;
    setPlainValue (processor, pMainOutSldr, 5.0f);
    processor.settingsEntryChanged();
    EXPECT_FALSE (processor.presetModified.load());
}

TEST (PluginProcessor, StageSwitchesReachBothChains)
{
    PluginProcessor processor;
    // 0 turns the stage off and 1 turns it on, in both chains at once.
    processor.setParam (pLPFreqSldr, 0);
    EXPECT_FALSE (processor.mainChain.getParam (pLPFreqSldr));
    EXPECT_FALSE (processor.iirChain.getParam (pLPFreqSldr));

    // An upper-cased identifier must still reach the stage, since identifiers are compared
    // ignoring case.
    processor.setParam (pLPFreqSldr.toUpperCase(), 1); // identifiers compared ignoring case
    EXPECT_TRUE (processor.mainChain.getParam (pLPFreqSldr));
    EXPECT_TRUE (processor.iirChain.getParam (pLPFreqSldr));

    // An identifier that names no stage reads as switched on.
    EXPECT_TRUE (processor.mainChain.getParam ("not a stage"));
}

// Going to double keeps the float's exact value, so 0.1f compares with (double) 0.1f, not with
// 0.1. Going back rounds to the nearest float, so 1 + 1e-12 becomes exactly 1.0f.
TEST (PluginProcessor, BufferConversionsKeepTheShapeAndRoundToFloat)
{
    juce::AudioBuffer<float> floats (2, 3);
    floats.setSample (0, 0, 0.1f);
    floats.setSample (1, 2, -1.5f);
    const auto doubles = convertFlaotBufferToDouble (floats);
    ASSERT_EQ (doubles.getNumChannels(), 2);
    ASSERT_EQ (doubles.getNumSamples(), 3);
    EXPECT_EQ (doubles.getSample (0, 0), (double) 0.1f);
    EXPECT_EQ (doubles.getSample (1, 2), -1.5);

    juce::AudioBuffer<double> precise (1, 2);
    precise.setSample (0, 0, 0.1);
    precise.setSample (0, 1, 1.0 + 1.0e-12);
    const auto rounded = convertDoubleBufferToFloat (precise);
    EXPECT_EQ (rounded.getSample (0, 0), 0.1f);
    EXPECT_EQ (rounded.getSample (0, 1), 1.0f);
}
