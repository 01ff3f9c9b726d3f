/*
 * Tests the editor's A/B comparison slots, the PEAK/RMS and save-size switches that store entries
 * in the processor's EXTRA tree, and how a raised HostDirtyFlag reaches the host. The fixture
 * builds a processor over a presets folder of its own, which is empty or holds a Default preset
 * with tremor gain 20. It then builds a PluginGUI on that processor and drives it by handing
 * buttons, flipped by label, straight to buttonClicked. HostWatch listens on the processor and
 * counts change and gesture notifications for the "Dump Info" parameter, which each duties-timer
 * tick flips when the flag was raised.
 */
#include "editor/PluginEditor.h"
#include "helpers/ComponentHelpers.h"
#include "helpers/ProcessorHelpers.h"
#include "helpers/TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    using test_helpers::plainValueOf;
    using test_helpers::setPlainValue;

    /** Counts what a host sees of the hidden "Dump Info" parameter. */
    struct HostWatch : juce::AudioProcessorListener
    {
        // The index is looked up once, so each callback only compares integers.
        explicit HostWatch (PluginProcessor& p) : processor (p), index (p.apvts.getParameter (pInfoDumpBtn)->getParameterIndex())
        {
            processor.addListener (this);
        }
        ~HostWatch() override { processor.removeListener (this); }

        // Only notifications for that one index count: setting the tremor gain, for example,
        // leaves all three counters unchanged.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float) override { changes += parameterIndex == index ? 1 : 0; }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override { begins += parameterIndex == index ? 1 : 0; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override { ends += parameterIndex == index ? 1 : 0; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        PluginProcessor& processor;
        const int index;
        int changes = 0, begins = 0, ends = 0;
    };

    /** A processor on a presets folder of its own, with or without a Default preset to start from. */
    struct ABComparisonTest : public testing::Test
    {
        PluginProcessor& makeProcessor (bool withPreset)
        {
            // The panel goes first because it is built on the processor and must never outlive it.
            panel.reset();
            processor.reset();

            // The folder is emptied and recreated, so each processor starts from the same presets
            // whatever an earlier case left there.
            const auto folder = documents.presetsFolder();
            folder.deleteRecursively();
            folder.createDirectory();
            if (withPreset)
            {
                // A separate processor makes the preset's state, so the processor under test is
                // built only once the file exists.
                PluginProcessor maker;
                setPlainValue (maker, pTremorGainSldr, 20.0f);
                const auto state = test_helpers::stateOf (maker);
                folder.getChildFile ("Default" + Globals::PresetExtention).replaceWithData (state.getData(), state.getSize());
            }
            // Built after the folder is ready: slot A starts filled only when a Default preset was
            // there to load.
            processor = std::make_unique<PluginProcessor>();
            return *processor;
        }

        PluginGUI& open (PluginProcessor& p)
        {
            panel = std::make_unique<PluginGUI> (p);
            panel->setSize (911, 509);
            panel->resized();
            return *panel;
        }

        void click (const juce::String& label) { panel->buttonClicked (flip (label)); }
        juce::ToggleButton* flip (const juce::String& label)
        {
            auto* b = panel->findButton (label);
            // The toggle is flipped without notification before buttonClicked runs, so the handler
            // sees the state a real click would already have set.
            b->setToggleState (! b->getToggleState(), juce::dontSendNotification);
            return b;
        }

        test_helpers::ScopedSharedDocuments documents;
        std::unique_ptr<PluginProcessor> processor; // outlives the panel built on it
        std::unique_ptr<PluginGUI> panel;
    };
} // namespace

TEST_F (ABComparisonTest, EachSlotKeepsItsOwnSettingsByteForByte)
{
    for (const auto withPreset : { true, false })
    {
        SCOPED_TRACE (withPreset ? "with a preset" : "without presets");
        makeProcessor (withPreset);
        open (*processor);
        // With the preset, A starts holding its state; without one, A is empty.
        EXPECT_EQ (processor->abStateA.isEmpty(), ! withPreset);

        // A fresh B: selecting it keeps what is live (the same preset, or nothing stored).
        setPlainValue (*processor, pTremorGainSldr, 33.0f);
        const auto a = test_helpers::stateOf (*processor);
        click ("A/B select");
        EXPECT_EQ (processor->abSlot, 1);
        // A fresh B takes the preset (20) when there is one, and otherwise keeps the live 33.
        EXPECT_EQ (plainValueOf (*processor, pTremorGainSldr), withPreset ? 20.0f : 33.0f);

        setPlainValue (*processor, pTremorGainSldr, 77.0f);
        const auto b = test_helpers::stateOf (*processor);

        click ("A/B select"); // back to A
        EXPECT_EQ (processor->abSlot, 0);
        // Whole states are compared, so any setting that leaks between slots fails here.
        EXPECT_EQ (test_helpers::stateOf (*processor), a);
        click ("A/B select"); // and B again
        EXPECT_EQ (test_helpers::stateOf (*processor), b);

        // A state saved while B is live is B's.
        PluginProcessor restored;
        // The state taken while B is live loads as 77 into a processor of its own.
        restored.setStateInformation (b.getData(), (int) b.getSize());
        EXPECT_EQ (plainValueOf (restored, pTremorGainSldr), 77.0f);

    }
}

TEST_F (ABComparisonTest, CopyFillsTheOtherSlotAndTheEditorReopensOnTheLiveSlot)
{
    makeProcessor (false);
    auto& p = open (*processor);

    // A live: copy fills B; B then holds the same settings.
    setPlainValue (*processor, pTremorGainSldr, 44.0f);
    click ("A/B copy");
    // With A live, copy writes the live state into B; selecting B then must change nothing.
    EXPECT_EQ (processor->abStateB, test_helpers::stateOf (*processor));
    click ("A/B select");
    EXPECT_EQ (plainValueOf (*processor, pTremorGainSldr), 44.0f);

    // B live: copy fills A.
    setPlainValue (*processor, pTremorGainSldr, 55.0f);
    click ("A/B copy");
    EXPECT_EQ (processor->abStateA, test_helpers::stateOf (*processor));
    EXPECT_EQ (plainValueOf (*processor, pTremorGainSldr), 55.0f);

    // A new editor opens on B without swapping or overwriting either slot.
    const auto a = processor->abStateA, b = processor->abStateB, live = test_helpers::stateOf (*processor);
    panel.reset();
    auto& reopened = open (*processor);
    // The select button is on because B was live when the old panel closed.
    EXPECT_TRUE (reopened.findButton ("A/B select")->getToggleState());
    EXPECT_EQ (processor->abStateA, a);
    EXPECT_EQ (processor->abStateB, b);
    EXPECT_EQ (test_helpers::stateOf (*processor), live);
    juce::ignoreUnused (p);
}

TEST_F (ABComparisonTest, PeakRmsAndWindowSizeStoreTheirEntriesAndTellTheHost)
{
    makeProcessor (false);
    processor->setEXTRAState (true, Globals::pRmsPeakBtn, Globals::pEXTRATree);

    PluginEditor editor (*processor);
    auto& p = editor.mainPanel;
    EXPECT_TRUE (p.findButton ("PEAK/RMS")->getToggleState());
    EXPECT_FALSE (processor->HostDirtyFlag); // opening the editor changes nothing

    HostWatch host (*processor);
    panel.reset();
    // The switch is turned off without notification and handed to the handler, as a click would.
    p.buttonClicked ([&] { auto* b = p.findButton ("PEAK/RMS"); b->setToggleState (false, juce::dontSendNotification); return b; }());
    EXPECT_FALSE ((bool) processor->getEXTRAState (Globals::pRmsPeakBtn, Globals::pEXTRATree));
    EXPECT_TRUE (processor->HostDirtyFlag);
    // The raised flag reaches the host only on the duties tick, as one change of the watched
    // parameter.
    p.timerCallback (PluginGUI::dutiesTimer);
    EXPECT_EQ (host.changes, 1);

    editor.setSize (1200, 935);
    // The save-size switch stores the editor's current 1200 x 935 as the window entries.
    p.buttonClicked (&p.saveSizeBtn);
    EXPECT_EQ ((int) processor->getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree), 1200);
    EXPECT_EQ ((int) processor->getEXTRAState (Globals::pWindowHeight, Globals::pEXTRATree), 935);
    p.timerCallback (PluginGUI::dutiesTimer);
    EXPECT_EQ (host.changes, 2);
}

TEST_F (ABComparisonTest, TheHostSeesOneFlipAndOneGesturePerTickThatRaisedIt)
{
    makeProcessor (false);
    auto& p = open (*processor);
    HostWatch host (*processor);
    const auto dumpInfo = [&] { return plainValueOf (*processor, pInfoDumpBtn); };
    const auto start = dumpInfo();

    p.timerCallback (PluginGUI::dutiesTimer);
    EXPECT_EQ (host.changes, 0); // nothing raised

    processor->HostDirtyFlag = true;
    // Raising the flag twice before a tick still gives one flip, one gesture begin and one gesture
    // end.
    processor->HostDirtyFlag = true; // two raises in one tick
    p.timerCallback (PluginGUI::dutiesTimer);
    EXPECT_EQ (host.changes, 1);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_NE (dumpInfo(), start);

    processor->HostDirtyFlag = true;
    p.timerCallback (PluginGUI::dutiesTimer);
    EXPECT_EQ (host.changes, 2);
    // A second flip brings the value back to where it started, so the parameter toggles.
    EXPECT_EQ (dumpInfo(), start); // it ends where it started

    // A disabled panel does not swallow it, and a raise just before the panel closes still arrives.
    p.setEnabled (false);
    processor->HostDirtyFlag = true;
    p.timerCallback (PluginGUI::dutiesTimer);
    EXPECT_EQ (host.changes, 3);
    processor->HostDirtyFlag = true;
    // Destroying the panel delivers the pending raise and clears the flag.
    panel.reset();
    EXPECT_EQ (host.changes, 4);
    EXPECT_FALSE (processor->HostDirtyFlag);
}
