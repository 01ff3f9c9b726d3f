// Loads the built VST3 and LV2 the way a host does and checks what a host sees.

#include "helpers/TempFolder.h"
#include "shared/ParameterTable.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace
{
    constexpr double testSampleRate = 48000.0;
    constexpr int testBlockSize = 512;

    struct FormatCase
    {
        const char* formatName;
        const char* fileOrIdentifier;
    };

    const FormatCase formatCases[] { { "VST3", K715_VST3_PATH }, { "LV2", K715_LV2_URI } };

    /** The format's name in test listings (CTest names parameterised tests with it). */
    void PrintTo (const FormatCase& formatCase, std::ostream* os) { *os << formatCase.formatName; }

    /** A host's view of one plug-in format, kept for the whole run (the LV2 world is costly). */
    class HostEnvironment : public testing::Environment
    {
    public:
        void SetUp() override
        {
            // Without an application JUCE's X11 error handler lets an error on a bare X server (no
            // window manager, so some atoms are missing) end the process.
            juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
            juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
            formatManager = std::make_unique<juce::AudioPluginFormatManager>();
            formatManager->addFormat (new juce::VST3PluginFormat());
            formatManager->addFormat (new juce::LV2PluginFormat());

            // Only the freshly built LV2 bundle, whatever the user has installed.
            for (auto* format : formatManager->getFormats())
                if (format->getName() == "LV2")
                    format->searchPathsForPlugins (juce::FileSearchPath (juce::File (K715_LV2_PATH).getParentDirectory().getFullPathName()), false, false);
        }

        void TearDown() override
        {
            formatManager.reset();
            juce.reset();
        }

        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
        std::unique_ptr<juce::AudioPluginFormatManager> formatManager;
    };

    HostEnvironment* host = nullptr;

    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const FormatCase& formatCase)
    {
        for (auto* format : host->formatManager->getFormats())
        {
            if (format->getName() != formatCase.formatName)
                continue;

            juce::OwnedArray<juce::PluginDescription> descriptions;
            format->findAllTypesForFile (descriptions, formatCase.fileOrIdentifier);

            if (descriptions.isEmpty())
                return nullptr;

            juce::String error;
            auto instance = host->formatManager->createPluginInstance (*descriptions[0], testSampleRate, testBlockSize, error);
            EXPECT_TRUE (error.isEmpty()) << error;
            return instance;
        }

        return nullptr;
    }

    juce::String expectedDefaultText (const ParameterSpec& spec)
    {
        if (spec.kind == ParameterKind::toggle)
            return spec.defaultValue != 0.0f ? "ON" : "OFF";

        const auto presented = juce::jlimit (spec.minimum, spec.maximum, spec.defaultValue);
        return parameterValueToText (spec, presented);
    }

    bool isNonFiniteText (const juce::String& text)
    {
        return text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf");
    }

    /** The plug-in's own state text inside a host's: both wrappers store it as JUCE base64 text
        ("length.characters"), VST3 inside the host's XML, LV2 as a string in the host's Turtle. */
    std::string ownStateText (const juce::MemoryBlock& hostState)
    {
        const std::string bytes (static_cast<const char*> (hostState.getData()), hostState.getSize());
        const auto isBase64Character = [] (char c) { return std::isalnum ((unsigned char) c) || c == '+' || c == '.'; };
        const std::string root = "<K715_Calvara";

        for (size_t start = 0; start < bytes.size();)
        {
            auto end = start;
            while (end < bytes.size() && isBase64Character (bytes[end]))
                ++end;

            juce::MemoryBlock decoded;
            if (end - start > 32 && decoded.fromBase64Encoding (bytes.substr (start, end - start)))
            {
                const std::string own (static_cast<const char*> (decoded.getData()), decoded.getSize());
                if (const auto at = own.find (root); at != std::string::npos)
                    return own.substr (at);
            }

            start = end + 1;
        }

        return {};
    }

    class HostedPlugin : public testing::TestWithParam<FormatCase>
    {
    protected:
        void SetUp() override
        {
            plugin = loadPlugin (GetParam());
            ASSERT_NE (plugin, nullptr) << "could not load " << GetParam().fileOrIdentifier;
        }

        void TearDown() override { plugin.reset(); }

        /** Runs a stereo sine through the prepared plug-in and returns input and output. */
        void prepare()
        {
            plugin->setPlayConfigDetails (2, 2, testSampleRate, testBlockSize);
            plugin->prepareToPlay (testSampleRate, testBlockSize);
        }

        std::pair<juce::AudioBuffer<float>, juce::AudioBuffer<float>> runSine (int numBlocks, bool prepareFirst = true)
        {
            if (prepareFirst)
                prepare();

            juce::AudioBuffer<float> input (2, numBlocks * testBlockSize), output (2, numBlocks * testBlockSize);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < input.getNumSamples(); ++i)
                    input.setSample (channel, i, 0.5f * (float) std::sin (0.05 * i + channel));

            juce::MidiBuffer midi;

            for (int block = 0; block < numBlocks; ++block)
            {
                juce::AudioBuffer<float> work (2, testBlockSize);

                for (int channel = 0; channel < 2; ++channel)
                    work.copyFrom (channel, 0, input, channel, block * testBlockSize, testBlockSize);

                plugin->processBlock (work, midi);

                for (int channel = 0; channel < 2; ++channel)
                    output.copyFrom (channel, block * testBlockSize, work, channel, 0, testBlockSize);
            }

            plugin->releaseResources();
            return { std::move (input), std::move (output) };
        }

        bool isLV2() const { return juce::String (GetParam().formatName) == "LV2"; }

        /** The host's parameter for a row: VST3 lists them in order, LV2 by URI. */
        juce::AudioProcessorParameter* hostParameterFor (const ParameterSpec& spec)
        {
            const auto parameters = plugin->getParameters();

            if (! isLV2())
            {
                const auto index = findParameterIndex (*spec.identifier);
                return juce::isPositiveAndBelow (index, parameters.size()) ? parameters[index] : nullptr;
            }

            const auto uri = juce::String (K715_LV2_URI) + ":" + *spec.identifier;

            for (auto* parameter : parameters)
                if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                    if (hosted->getParameterID().endsWith (uri))
                        return parameter;

            return nullptr;
        }

        std::unique_ptr<juce::AudioPluginInstance> plugin;
    };
} // namespace

TEST_P (HostedPlugin, ShowsEveryParameterWithItsNameAndDefault)
{
    const auto isVst3 = juce::String (GetParam().formatName) == "VST3";
    const auto parameters = plugin->getParameters();

    if (isVst3)
    {
        // VST3 hosts list parameters in the plug-in's order, with its own value texts.
        ASSERT_EQ (parameters.size(), numParameters);

        for (int i = 0; i < numParameters; ++i)
        {
            const auto& spec = parameterTable[(size_t) i];
            SCOPED_TRACE (spec.name);
            EXPECT_EQ (parameters[i]->getName (100), juce::String (spec.name));
            EXPECT_EQ (parameters[i]->getCurrentValueAsText(), expectedDefaultText (spec));
        }

        return;
    }

    // An LV2 host finds parameters by URI and shows plain numbers (switches by their scale points).
    int numFound = 0;

    for (const auto& spec : parameterTable)
    {
        SCOPED_TRACE (spec.name);
        const auto uri = juce::String (K715_LV2_URI) + ":" + *spec.identifier;

        for (auto* parameter : parameters)
        {
            auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);

            if (hosted == nullptr || ! hosted->getParameterID().endsWith (uri))
                continue;

            ++numFound;
            EXPECT_EQ (parameter->getName (100), juce::String (spec.name));

            if (spec.kind == ParameterKind::toggle)
                EXPECT_EQ (parameter->getCurrentValueAsText(), expectedDefaultText (spec));
            else
                EXPECT_NEAR (parameter->getCurrentValueAsText().getFloatValue(),
                             juce::jlimit (spec.minimum, spec.maximum, spec.defaultValue), 1.0e-3f);
        }
    }

    EXPECT_EQ (numFound, numParameters);
}

TEST (LV2Bundle, DeclaresTheParametersInHostOrder)
{
    const auto ttl = juce::File (K715_LV2_PATH).getChildFile ("dsp.ttl").loadFileAsString();
    int lastPosition = -1;

    for (const auto& spec : parameterTable)
    {
        const auto position = ttl.indexOf ("plug:" + *spec.identifier + "\n");
        EXPECT_GT (position, lastPosition) << spec.name;
        lastPosition = position;
    }

    EXPECT_TRUE (juce::File (K715_LV2_PATH).getChildFile ("manifest.ttl").loadFileAsString()
                     .contains ("<" K715_LV2_URI ">"));
}

TEST (LV2Bundle, DescribesItsWindowAsSizedByTheEditorWhateverDisplaysTheBuildHad)
{
    // The editor sizes its embedded window itself (its corner, the analyser panel); the host
    // follows. The description is written by the build, with or without a display.
    const auto ttl = juce::File (K715_LV2_PATH).getChildFile ("ui.ttl").loadFileAsString();
    const auto optional = ttl.fromFirstOccurrenceOf ("lv2:optionalFeature", false, false).upToFirstOccurrenceOf (";", false, false);
    EXPECT_TRUE (optional.contains ("ui:noUserResize")) << ttl;
    EXPECT_FALSE (optional.contains ("ui:resize")) << ttl;
}

TEST_P (HostedPlugin, ReportsNoLatencyAndNoTailAtDefaults)
{
    plugin->prepareToPlay (testSampleRate, testBlockSize);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    plugin->releaseResources();
}

TEST_P (HostedPlugin, HasTheBypassParameter)
{
    // VST3 hands the host our own "Bypass"; LV2 hosts get a bypass control mapped onto it.
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (100), "Bypass");
    EXPECT_EQ (bypass->getValue(), 0.0f);
}

TEST_P (HostedPlugin, PassesAudioThroughWhenBypassed)
{
    // Set once the plug-in runs: an LV2 host starts the plug-in with its controls at their defaults.
    prepare();
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);

    const auto [input, output] = runSine (8, false);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (channel, i), input.getSample (channel, i))
                << "channel " << channel << " sample " << i;
}

TEST_P (HostedPlugin, ProcessesAudioAtDefaultsWithoutLosingIt)
{
    const auto [input, output] = runSine (8);

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto inputRms = input.getRMSLevel (channel, 0, input.getNumSamples());
        const auto outputRms = output.getRMSLevel (channel, 0, output.getNumSamples());
        EXPECT_TRUE (std::isfinite (outputRms));
        EXPECT_NEAR (juce::Decibels::gainToDecibels (outputRms / inputRms), 0.0f, 3.0f) << "channel " << channel;
    }
}

TEST_P (HostedPlugin, StateSavedInOneInstanceRestoresEveryValueInAnother)
{
    // Legal values away from the defaults, set the way this format's host sees the parameters.
    juce::Random random (99);
    std::vector<float> sent;

    for (const auto& spec : parameterTable)
    {
        auto* parameter = hostParameterFor (spec);
        ASSERT_NE (parameter, nullptr) << spec.name;

        // An LV2 host owns the bypass through its own control, which the plug-in follows.
        float plain = isLV2() && *spec.identifier == pBypassBtn ? spec.defaultValue : 1.0f - spec.defaultValue;

        if (spec.kind == ParameterKind::continuous)
        {
            const auto numSteps = (int) std::round ((spec.maximum - spec.minimum) / spec.interval);
            plain = spec.minimum + spec.interval * (float) (1 + random.nextInt (numSteps));
        }

        const auto normalised = isLV2() ? (plain - spec.minimum) / (spec.maximum - spec.minimum)
                                        : juce::NormalisableRange<float> (spec.minimum, spec.maximum, spec.interval, spec.skew).convertTo0to1 (plain);
        parameter->setValueNotifyingHost (normalised);
        sent.push_back (normalised);
    }

    runSine (1); // an LV2 host passes parameter changes to the plug-in while it runs

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto original = std::move (plugin);
    plugin = loadPlugin (GetParam());
    ASSERT_NE (plugin, nullptr);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    runSine (1); // ... and hears of the plug-in's values the same way

    for (size_t i = 0; i < parameterTable.size(); ++i)
        EXPECT_NEAR (hostParameterFor (parameterTable[i])->getValue(), sent[i], 1.0e-4f) << parameterTable[i].name;

    // Every value as the plug-in holds it: the restored instance saves the same bytes.
    juce::MemoryBlock again;
    plugin->getStateInformation (again);
    EXPECT_EQ (again, state);
}

TEST_P (HostedPlugin, ReportsTheOversamplingLatencyAtEveryRateAndKeepsBypassInTime)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        plugin = loadPlugin (GetParam());
        ASSERT_NE (plugin, nullptr);

        // Switched on while running (an LV2 host passes controls to a running plug-in), then
        // prepared again at the rate under test.
        prepare();
        hostParameterFor (parameterTable[(size_t) findParameterIndex (pOsButton)])->setValueNotifyingHost (1.0f);
        runSine (1, false);
        plugin->setPlayConfigDetails (2, 2, rate, testBlockSize);
        plugin->prepareToPlay (rate, testBlockSize);

        juce::AudioBuffer<float> block (2, testBlockSize);
        juce::MidiBuffer midi;
        block.clear();
        plugin->processBlock (block, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200); // latency news travel asynchronously

        const auto ratioIndex = rate <= 48000.0 ? 3 : rate <= 96000.0 ? 2 : 1;
        juce::dsp::Oversampling<double> reference (2, (size_t) ratioIndex, juce::dsp::Oversampling<double>::filterHalfBandFIREquiripple, true, false);
        const auto expected = (int) reference.getLatencyInSamples();

        // A change while running is reported from the plug-in's 50 ms timer with a later block.
        juce::Thread::sleep (120);
        plugin->processBlock (block, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        EXPECT_EQ (plugin->getLatencySamples(), expected);

        // Once the bypass delay has glided to the latency (one second), bypassed audio is the input
        // delayed by exactly the reported latency.
        const auto numBlocks = (int) std::ceil (rate * 1.1 / testBlockSize);

        for (int i = 0; i < numBlocks; ++i)
        {
            block.clear();
            plugin->processBlock (block, midi);
        }

        plugin->getBypassParameter()->setValueNotifyingHost (1.0f);
        block.clear();
        plugin->processBlock (block, midi); // delivers the bypass

        block.clear();
        block.setSample (0, 0, 0.5f);
        block.setSample (1, 0, 0.5f);
        plugin->processBlock (block, midi);

        for (int i = 0; i < testBlockSize; ++i)
            ASSERT_EQ (block.getSample (1, i), i == expected ? 0.5f : 0.0f) << "sample " << i;
    }
}

TEST_P (HostedPlugin, KeepsEveryParameterLegalWhateverTheHostSends)
{
    // Normalised values a host may send, and what the plug-in holds after them (nothing: the value
    // it held before). An LV2 host clamps to the range itself and passes only the NaN on.
    struct Sent
    {
        const char* name;
        float value;
        std::optional<float> held;
    };

    const Sent sentValues[] {
        { "NaN", std::numeric_limits<float>::quiet_NaN(), std::nullopt },
        { "+inf", std::numeric_limits<float>::infinity(), 1.0f },
        { "-inf", -std::numeric_limits<float>::infinity(), 0.0f },
        { "-0.5", -0.5f, 0.0f },
        { "1.5", 1.5f, 1.0f },
    };

    // An LV2 host owns the bypass through its own control, which the plug-in follows.
    const auto takesPart = [this] (const ParameterSpec& spec) { return ! (isLV2() && *spec.identifier == pBypassBtn); };

    prepare(); // an LV2 host passes parameter changes to the plug-in while it runs
    juce::AudioBuffer<float> block (2, testBlockSize);
    juce::MidiBuffer midi;
    const auto processOneBlock = [&] {
        block.clear();
        plugin->processBlock (block, midi);
    };

    for (const auto& sent : sentValues)
    {
        SCOPED_TRACE (sent.name);

        // From the end away from each default, so that a NaN taking the default would show.
        std::vector<float> starts;

        for (const auto& spec : parameterTable)
        {
            auto* parameter = hostParameterFor (spec);
            ASSERT_NE (parameter, nullptr) << spec.name;
            starts.push_back (parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);

            if (takesPart (spec))
                parameter->setValueNotifyingHost (starts.back());
        }

        processOneBlock();

        for (const auto& spec : parameterTable)
        {
            if (! takesPart (spec))
                continue;

            auto* parameter = hostParameterFor (spec);
            parameter->setValueNotifyingHost (sent.value);

            // A VST3 host asks the plug-in for the text of the value it holds itself.
            if (! isLV2())
                EXPECT_FALSE (isNonFiniteText (parameter->getCurrentValueAsText())) << spec.name;
        }

        processOneBlock();

        // The plug-in announces the value it holds from its 50 ms timer; an LV2 host hears of it
        // with the next block.
        for (int i = 0; i < 3; ++i)
        {
            juce::Thread::sleep (60);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
            processOneBlock();
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (60);

        for (size_t i = 0; i < parameterTable.size(); ++i)
        {
            const auto& spec = parameterTable[i];

            if (! takesPart (spec))
                continue;

            auto* parameter = hostParameterFor (spec);
            EXPECT_NEAR (parameter->getValue(), sent.held.value_or (starts[i]), 1.0e-4f) << spec.name;
            EXPECT_FALSE (isNonFiniteText (parameter->getCurrentValueAsText())) << spec.name;
        }

        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        const auto ownState = ownStateText (state);
        ASSERT_FALSE (ownState.empty()) << "no state of the plug-in's own found";
        const auto ownText = juce::String (ownState).toLowerCase();
        EXPECT_FALSE (ownText.contains ("=\"nan\"") || ownText.contains ("inf\"")) << ownState;
    }

    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, testing::ValuesIn (formatCases),
                          [] (const testing::TestParamInfo<FormatCase>& info) { return std::string (info.param.formatName); });

int main (int argc, char** argv)
{
    // A private home and documents folder, so neither the user's installed plug-ins nor their presets
    // take part.
    const auto home = test_helpers::createUniqueTempFolder ("k715-host");
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("K715_SHARED_DOCUMENTS", home.getChildFile ("Shared").getFullPathName().toRawUTF8(), 1);

    testing::InitGoogleTest (&argc, argv);
    host = new HostEnvironment();
    testing::AddGlobalTestEnvironment (host);
    const auto result = RUN_ALL_TESTS();
    home.deleteRecursively();
    return result;
}

TEST_P (HostedPlugin, OpensTheProductsOwnWindowAtItsDesignSize)
{
    ASSERT_TRUE (plugin->hasEditor());

    // Embedding the LV2 window through JUCE's LV2 host ends this process with an X error
    // (BadAtom) under a bare X server; not yet understood, so the LV2 window is not checked here.
    if (isLV2())
        GTEST_SKIP() << "the LV2 window is not embedded by this test host";

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getWidth(), 911);
    EXPECT_EQ (editor->getHeight(), 509);
}

TEST_P (HostedPlugin, AViewTheHostResizesKeepsItsAspectRatioInsideTheSizeGiven)
{
    if (isLV2())
        GTEST_SKIP() << "the LV2 window is not embedded by this test host";

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    // The host's window: JUCE's VST3 host asks the view which size it takes, then gives it that.
    juce::Component window;
    window.setSize (editor->getWidth(), editor->getHeight());
    window.addAndMakeVisible (*editor);
    window.addToDesktop (0);
    window.setVisible (true);

    const struct { const char* name; int w, h; } given[] {
        { "taller", 911, 709 },
        { "wider", 1400, 600 },
        { "larger", 1500, 1000 },
        { "back to the design size", 911, 509 },
    };

    // The view takes at most 90 % of the displays (whatever display the tests run on).
    const auto displays = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    const auto maxW = (int) (0.9f * (float) displays.getWidth()), maxH = (int) (0.9f * (float) displays.getHeight());

    for (const auto& c : given)
    {
        SCOPED_TRACE (c.name);
        editor->setSize (c.w, c.h);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        // JUCE's VST3 wrapper rounds the fitted size up to whole pixels: at most one more.
        const auto w = juce::jmin (c.w, maxW), h = juce::jmin (c.h, maxH);
        EXPECT_LE (editor->getWidth(), w + 1);
        EXPECT_LE (editor->getHeight(), h + 1);
        EXPECT_TRUE (std::abs (editor->getWidth() - w) <= 1 || std::abs (editor->getHeight() - h) <= 1)
            << editor->getBounds().toString();
        EXPECT_NEAR ((double) editor->getWidth() / (double) editor->getHeight(), 911.0 / 509.0, 911.0 / 509.0 / editor->getHeight());
    }

    window.removeChildComponent (editor.get());
}
