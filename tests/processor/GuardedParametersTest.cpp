// What a host may send a parameter, through the two calls JUCE's wrappers make: every parameter
// keeps a value it can hold, its texts and the saved state stay finite. CI runs these under
// AddressSanitizer and UndefinedBehaviorSanitizer too (the state writer casts values to integers).

#include "helpers/ProcessorHelpers.h"
#include "helpers/TestHelpers.h"
#include "presets/StateCodec.h"
#include "processor/GuardedParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace
{
    constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    /** A normalised value a host sends, and what the parameter holds after it (nothing: the value
        it held before). */
    struct SentValue
    {
        const char* name;
        float sent;
        std::optional<float> held;
    };

    constexpr SentValue sentValues[] {
        { "NaN", notANumber, std::nullopt },
        { "-NaN", -notANumber, std::nullopt },
        { "+inf", infinity, 1.0f },
        { "-inf", -infinity, 0.0f },
        { "-0.5", -0.5f, 0.0f },
        { "1.5", 1.5f, 1.0f },
        { "largest float", std::numeric_limits<float>::max(), 1.0f },
    };

    enum class EntryPoint
    {
        setValue,             // the VST3 edit controller and automation before JUCE notifies
        setValueNotifyingHost // the LV2 wrapper, VST3 automation while processing
    };

    void send (juce::AudioProcessorParameter& parameter, EntryPoint entryPoint, float value)
    {
        if (entryPoint == EntryPoint::setValue)
            parameter.setValue (value);
        else
            parameter.setValueNotifyingHost (value);
    }

    bool isNonFiniteText (const juce::String& text)
    {
        return text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf");
    }

    /** Every attribute of every element of a state: none spells a number that is not finite. */
    void expectOnlyFiniteNumbers (const juce::XmlElement& element)
    {
        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            const auto text = element.getAttributeValue (i).trim().toLowerCase().trimCharactersAtStart ("+-");
            EXPECT_TRUE (text != "nan" && ! text.startsWith ("inf"))
                << element.getTagName() << " " << element.getAttributeName (i) << "=\"" << element.getAttributeValue (i) << "\"";
        }

        for (auto* child : element.getChildIterator())
            expectOnlyFiniteNumbers (*child);
    }
} // namespace

TEST (LegalNormalisedValue, KeepsTheCurrentValueForNaNAndClampsEverythingElse)
{
    for (const auto& c : sentValues)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (legalNormalisedValue (c.sent, 0.25f), c.held.value_or (0.25f));
    }

    for (const auto value : { 0.0f, 1.0e-30f, 0.5f, 1.0f })
        EXPECT_EQ (legalNormalisedValue (value, 0.25f), value);
}

TEST (GuardedParameters, EveryParameterHoldsALegalValueWhateverTheHostSends)
{
    test_helpers::ScopedSharedDocuments documents;
    PluginProcessor processor;

    for (const auto& spec : parameterTable)
    {
        SCOPED_TRACE (spec.name);
        auto* parameter = processor.apvts.getParameter (*spec.identifier);
        ASSERT_NE (parameter, nullptr);

        for (const auto entryPoint : { EntryPoint::setValue, EntryPoint::setValueNotifyingHost })
        {
            for (const auto& c : sentValues)
            {
                SCOPED_TRACE (testing::Message() << c.name << (entryPoint == EntryPoint::setValue ? " by setValue" : " by setValueNotifyingHost"));

                // From the end away from the default, so that a NaN taking the default would show.
                const auto start = parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f;
                send (*parameter, entryPoint, start);
                const auto valueBefore = parameter->getValue();
                const auto textBefore = parameter->getCurrentValueAsText();
                ASSERT_NEAR (valueBefore, start, 1.0e-6f); // the end, snapped to the range's steps

                send (*parameter, entryPoint, c.sent);

                const auto held = c.held.value_or (start);

                if (c.held.has_value())
                    EXPECT_NEAR (parameter->getValue(), held, 1.0e-6f);
                else
                    EXPECT_EQ (parameter->getValue(), valueBefore);

                const auto plain = processor.apvts.getRawParameterValue (*spec.identifier)->load();
                EXPECT_TRUE (std::isfinite (plain));
                EXPECT_GE (plain, spec.minimum);
                EXPECT_LE (plain, spec.maximum);

                const auto text = parameter->getCurrentValueAsText();
                EXPECT_FALSE (isNonFiniteText (text)) << text;
                EXPECT_EQ (parameter->getText (c.sent, 1024), parameter->getText (held, 1024));

                if (! c.held.has_value())
                {
                    EXPECT_EQ (text, textBefore);
                }
            }
        }
    }

    const auto state = test_helpers::stateOf (processor);
    const auto xml = state_codec::decode (state.getData(), state.getSize());
    ASSERT_NE (xml, nullptr);
    expectOnlyFiniteNumbers (*xml);

    // The last value sent left every parameter at the top of its range.
    for (const auto& spec : parameterTable)
    {
        auto* entry = xml->getChildByAttribute ("id", *spec.identifier);
        ASSERT_NE (entry, nullptr) << spec.name;
        EXPECT_NEAR (entry->getDoubleAttribute ("value", -1.0e9), spec.maximum, 1.0e-4 * (spec.maximum - spec.minimum)) << spec.name;
    }
}

TEST (GuardedParameters, AValueTextForAnyNumberIsFinite)
{
    // A VST3 host asks for the text of whatever value it holds, its own NaN included.
    test_helpers::ScopedSharedDocuments documents;
    PluginProcessor processor;

    for (auto* parameter : processor.getParameters())
        for (const auto& c : sentValues)
            EXPECT_FALSE (isNonFiniteText (parameter->getText (c.sent, 1024))) << parameter->getName (100) << " " << c.name;
}

TEST (GuardedParameters, ARefusedValueIsAnnouncedAgainAsTheValueHeldOnTheNextTick)
{
    // The wrappers and the editor's controls keep the number they were last told; after a refused
    // one they must hear the value the parameter holds, once.
    test_helpers::ScopedSharedDocuments documents;
    PluginProcessor processor;

    struct Heard : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<float> values;
    };

    auto& fader = *processor.apvts.getParameter (pMainOutSldr);
    auto& toggle = *processor.apvts.getParameter (pPhaseBtn);
    juce::Slider faderControl;
    juce::ToggleButton toggleControl;
    juce::SliderParameterAttachment faderAttachment (fader, faderControl);
    juce::ButtonParameterAttachment toggleAttachment (toggle, toggleControl);

    const auto tickAndListen = [&] {
        Heard heard;
        fader.addListener (&heard);
        toggle.addListener (&heard);
        processor.timerCallback (PluginProcessor::AnalyserFeedTimer);
        fader.removeListener (&heard);
        toggle.removeListener (&heard);
        return heard.values;
    };

    for (const auto& c : sentValues)
    {
        SCOPED_TRACE (c.name);
        fader.setValueNotifyingHost (0.75f);
        toggle.setValueNotifyingHost (1.0f);
        EXPECT_TRUE (tickAndListen().empty()); // legal values are never announced again

        fader.setValueNotifyingHost (c.sent);
        toggle.setValueNotifyingHost (c.sent);

        EXPECT_EQ (tickAndListen(), (std::vector<float> { toggle.getValue(), fader.getValue() })); // in host order
        EXPECT_EQ (faderControl.getValue(), fader.convertFrom0to1 (fader.getValue()));
        EXPECT_EQ (toggleControl.getToggleState(), toggle.getValue() >= 0.5f);
        EXPECT_TRUE (tickAndListen().empty());
    }
}
