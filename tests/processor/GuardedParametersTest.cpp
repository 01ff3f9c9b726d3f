// What a host may send a parameter, through the two calls JUCE's wrappers make: every parameter
// keeps a value it can hold, its texts and the saved state stay finite. CI runs these under
// AddressSanitizer and UndefinedBehaviorSanitizer too (the state writer casts values to integers).

#include "helpers/ProcessorHelpers.h"
#include "helpers/TestHelpers.h"
#include "presets/StateCodec.h"
#include "processor/GuardedParameters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <thread>
#include <utility>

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

namespace
{
    /** What the listeners of each kind heard last, by parameter index: the parameter's own
        listeners (the editor's controls, the LV2 and VST3 wrappers' owned parameters) and the
        processor's (the VST3 edit controller, the LV2 wrapper's parameter store). */
    struct LastHeard final : juce::AudioProcessorParameter::Listener,
                             juce::AudioProcessorListener
    {
        void parameterValueChanged (int index, float newValue) override { byParameterListener[index] = newValue; }
        void parameterGestureChanged (int, bool) override {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override { byProcessorListener[index] = newValue; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::map<int, float> byParameterListener, byProcessorListener;
    };

    /** A listener that takes one step inside the next notification it hears. Added after every
        other listener, JUCE calls it before them: what it does lands between the parameter's
        store and what the others hear, as when another thread runs in that gap. */
    struct Interposer final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override
        {
            if (auto step = std::exchange (nextStep, nullptr))
                step();
        }

        void parameterGestureChanged (int, bool) override {}

        std::function<void()> nextStep;
    };

    /** A processor's two kinds of guarded parameter, each with a control attached, and what their
        listeners heard last. JUCE's setValueNotifyingHost stores first and tells the listeners
        after; the 50 ms tick may run in between, and a host's next value may arrive between the
        tick's read of the value held and its announcement. Either way the listeners must end with
        the value held, the tick after at the latest. */
    class RefusalAnnouncement : public testing::Test
    {
    protected:
        RefusalAnnouncement()
        {
            processor.addListener (&heard);

            for (auto* parameter : { &fader, &toggle })
            {
                parameter->addListener (&heard);
                parameter->addListener (&interposer);
            }
        }

        ~RefusalAnnouncement() override
        {
            for (auto* parameter : { &fader, &toggle })
            {
                parameter->removeListener (&interposer);
                parameter->removeListener (&heard);
            }

            processor.removeListener (&heard);
        }

        void tick() { processor.timerCallback (PluginProcessor::AnalyserFeedTimer); }

        /** The host's view, the parameter's listeners and the control all hold the value held. */
        void expectEveryoneHeardTheValueHeld (juce::RangedAudioParameter& parameter)
        {
            const auto index = parameter.getParameterIndex();
            const auto value = parameter.getValue();
            EXPECT_EQ (heard.byParameterListener.at (index), value);
            EXPECT_EQ (heard.byProcessorListener.at (index), value);

            if (&parameter == &fader)
                EXPECT_EQ (faderControl.getValue(), fader.convertFrom0to1 (value));
            else
                EXPECT_EQ (toggleControl.getToggleState(), value >= 0.5f);
        }

        test_helpers::ScopedSharedDocuments documents;
        PluginProcessor processor;
        juce::RangedAudioParameter& fader = *processor.apvts.getParameter (pMainOutSldr);
        juce::RangedAudioParameter& toggle = *processor.apvts.getParameter (pPhaseBtn);
        juce::Slider faderControl;
        juce::ToggleButton toggleControl;
        juce::SliderParameterAttachment faderAttachment { fader, faderControl };
        juce::ButtonParameterAttachment toggleAttachment { toggle, toggleControl };
        LastHeard heard;
        Interposer interposer;
    };
} // namespace

TEST_F (RefusalAnnouncement, EndsWithTheValueHeldWhateverRunsBetweenAStoreAndItsAnnouncement)
{
    enum class Interleaving
    {
        tickBeforeTheSentValueIsHeard,
        hostValueBeforeTheHeldValueIsHeard
    };

    for (auto* parameter : { &fader, &toggle })
    {
        for (const auto interleaving : { Interleaving::tickBeforeTheSentValueIsHeard, Interleaving::hostValueBeforeTheHeldValueIsHeard })
        {
            for (const auto& c : sentValues)
            {
                SCOPED_TRACE (testing::Message() << parameter->getName (100) << ", " << c.name
                                                 << (interleaving == Interleaving::tickBeforeTheSentValueIsHeard
                                                         ? ", a tick before the listeners hear it"
                                                         : ", a host's value before they hear the tick's"));
                const auto start = parameter == &fader ? 0.75f : 1.0f;
                parameter->setValueNotifyingHost (start);
                tick();

                const auto keptOrCut = c.held.value_or (start);
                auto held = keptOrCut;

                if (interleaving == Interleaving::tickBeforeTheSentValueIsHeard)
                {
                    interposer.nextStep = [this] { tick(); };
                    parameter->setValueNotifyingHost (c.sent);
                }
                else
                {
                    // A legal value unlike the one held, sent after the tick read that one.
                    held = keptOrCut < 0.5f ? 1.0f : 0.0f;
                    parameter->setValueNotifyingHost (c.sent);
                    interposer.nextStep = [parameter, held] { parameter->setValueNotifyingHost (held); };
                    tick();
                }

                ASSERT_FALSE (interposer.nextStep); // the step was taken
                tick();

                EXPECT_NEAR (parameter->getValue(), held, 1.0e-6f);
                expectEveryoneHeardTheValueHeld (*parameter);
            }
        }
    }
}

TEST_F (RefusalAnnouncement, EndsWithTheValueHeldWhenAHostThreadSendsWhileTheMessageThreadTicks)
{
    // As a host's audio thread does, refused and legal values by turns, a refused one last.
    std::atomic<bool> sending { true };
    std::thread host ([this, &sending] {
        juce::Random random (34);

        for (int i = 0; i < 2000; ++i)
        {
            const auto refused = sentValues[(size_t) random.nextInt ((int) std::size (sentValues))].sent;

            for (auto* parameter : { &fader, &toggle })
                parameter->setValueNotifyingHost (i % 2 == 0 ? random.nextFloat() : refused);
        }

        sending = false;
    });

    while (sending)
        tick();

    host.join();
    tick();

    for (auto* parameter : { &fader, &toggle })
    {
        SCOPED_TRACE (parameter->getName (100));
        EXPECT_TRUE (parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f);
        expectEveryoneHeardTheValueHeld (*parameter);
    }
}
