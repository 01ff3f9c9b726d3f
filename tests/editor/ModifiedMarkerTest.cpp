#include "editor/PluginEditor.h"
#include "helpers/ComponentHelpers.h"
#include "helpers/ProcessorHelpers.h"
#include "helpers/TestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    using test_helpers::setPlainValue;

    /** A first start on a documents folder of its own (the presets folder and its Default preset
        are made and loaded), with the editor open and its first second over. */
    struct ModifiedMarkerTest : public testing::Test
    {
        ModifiedMarkerTest()
        {
            processor = std::make_unique<PluginProcessor>();
            editor = std::make_unique<PluginEditor> (*processor);
            bar().showWarning = [this] (const juce::String& title, const juce::String& message) { warnings.add (title + ": " + message); };
            bar().confirmReplace = [this] (const juce::File& existing, std::function<void (bool)> reply)
            {
                replaceQuestions.add (existing.getFileName());
                reply (true);
            };
            settle();
        }

        ~ModifiedMarkerTest() override
        {
            editor.reset();
            processor.reset();
        }

        PresetManagerGui& bar() { return editor->mainPanel.presetBar; }
        PluginGUI& panel() { return editor->mainPanel; }
        juce::File preset (const juce::String& name) const { return folder.getChildFile (name + Globals::PresetExtention); }

        /** What the running editor does in the next two seconds, in the order it comes due: a
            repaint, the panel's 30 ms duties, the marker's tick and the bar's restart; the messages
            each of them posts are delivered at once, as the message loop would. */
        void settle()
        {
            const auto deliver = [] { test_helpers::dispatchPendingMessages(); };

            deliver();
            juce::ignoreUnused (editor->createComponentSnapshot (editor->getLocalBounds()));
            deliver();
            panel().timerCallback (PluginGUI::dutiesTimer);
            deliver();
            tickMarker();

            if (bar().isTimerRunning (PresetManagerGui::redDotRestartTimer))
                bar().timerCallback (PresetManagerGui::redDotRestartTimer);

            panel().timerCallback (PluginGUI::dutiesTimer);
            deliver();
            tickMarker();
        }

        void tickMarker()
        {
            if (processor->isTimerRunning (PluginProcessor::RedDotTimer))
                processor->timerCallback (PluginProcessor::RedDotTimer);
        }

        /** The marker as the bar draws it, and the entry it draws from. */
        bool markerShown()
        {
            const auto isRed = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60; };
            const auto drawn = test_helpers::anyPixel (bar().createComponentSnapshot ({ 0, 0, 5, 5 }), isRed);
            EXPECT_EQ (drawn, (bool) processor->getEXTRAState (Globals::pRedDotState, Globals::pEXTRATree));
            return drawn;
        }

        void clickABSelect()
        {
            auto* select = panel().findButton ("A/B select");
            select->setToggleState (! select->getToggleState(), juce::dontSendNotification);
            panel().buttonClicked (select);
        }

        test_helpers::ScopedSharedDocuments documents;
        juce::File folder { documents.presetsFolder() };
        std::unique_ptr<PluginProcessor> processor;
        std::unique_ptr<PluginEditor> editor;
        juce::StringArray warnings, replaceQuestions;
    };
} // namespace

TEST_F (ModifiedMarkerTest, SavingLoadingAndSwitchingSlotsLeaveTheMarkerOffWhenNothingWasChanged)
{
    ASSERT_TRUE (preset ("Default").existsAsFile());
    ASSERT_TRUE (processor->isTimerRunning (PluginProcessor::RedDotTimer));
    EXPECT_FALSE (markerShown());

    // One session, in order: until the list's popup has been seen (the load), a save as selects
    // the new preset without loading it.
    const struct { const char* name; std::function<void()> act; const char* selected; } steps[] {
        { "save as under a new name", [this] { bar().saveAs (folder.getChildFile ("Vocal Air")); }, "Vocal Air" },
        { "save as under a second name", [this] { bar().saveAs (folder.getChildFile ("Second")); }, "Second" },
        { "save as over a preset, replacing it", [this] { bar().saveAs (folder.getChildFile ("Vocal Air")); }, "Vocal Air" },
        { "save over the selected preset", [this] { bar().buttonClicked (&bar().saveButton); }, "Vocal Air" },
        { "load another preset", [this] { bar().comboLAF.popupShown = 1; bar().presetCombo.setSelectedId (1, juce::sendNotificationSync); }, "Default" },
        { "copy into slot B, then save as", [this] {
              panel().buttonClicked (panel().findButton ("A/B copy"));
              bar().saveAs (folder.getChildFile ("Third"));
          }, "Third" },
        { "switch to slot B", [this] { clickABSelect(); }, "Third" },
        { "switch back to slot A", [this] { clickABSelect(); }, "Third" },
        { "save as in slot A", [this] { bar().saveAs (folder.getChildFile ("Fourth")); }, "Fourth" },
        { "switch to slot B again", [this] { clickABSelect(); }, "Fourth" },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        bar().clearRedDot(); // each step starts from an unmarked preset

        step.act();
        settle();

        EXPECT_EQ (bar().presetCombo.getText(), step.selected);
        EXPECT_FALSE (markerShown());
    }

    EXPECT_EQ (replaceQuestions.joinIntoString (","), "Vocal Air" + Globals::PresetExtention);
    EXPECT_TRUE (preset ("Fourth").existsAsFile());
    EXPECT_TRUE (warnings.isEmpty());
}

TEST_F (ModifiedMarkerTest, ChangedSettingsMarkThePresetAfterASaveAsAndASaveClearsIt)
{
    bar().saveAs (folder.getChildFile ("Vocal Air"));
    settle();
    ASSERT_FALSE (markerShown());

    const struct { const char* name; std::function<void()> change; } changes[] {
        { "a parameter", [this] { setPlainValue (*processor, pTremorGainSldr, 55.0f); } },
        { "the meter mode", [this] {
              auto* meterMode = panel().findButton ("PEAK/RMS");
              meterMode->setToggleState (! meterMode->getToggleState(), juce::dontSendNotification);
              panel().buttonClicked (meterMode);
          } },
        { "the stored window size", [this] { panel().buttonClicked (&panel().saveSizeBtn); } },
        { "the default window size", [this] { editor->handleMenuResult (PluginEditor::setDefaultSizeItem); } },
        { "the theme option", [this] { editor->handleMenuResult (PluginEditor::darkThemeItem); } },
        { "the graph's input curve", [this] { editor->irGraph.inPlotBtn.setToggleState (! editor->irGraph.inPlotBtn.getToggleState(), juce::sendNotificationSync); } },
    };

    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.name);
        c.change();
        settle();
        EXPECT_TRUE (markerShown());

        bar().buttonClicked (&bar().saveButton);
        settle();
        EXPECT_FALSE (markerShown());
    }
}

TEST_F (ModifiedMarkerTest, SwitchingSlotsThatDifferOnlyByTheLowPassLimitLeavesTheMarkerOff)
{
    // A first start in a host at 48 kHz: the slots hold the Default preset's 33 kHz low-pass,
    // which the open editor limits to 21 kHz.
    editor.reset();
    processor.reset();
    processor = std::make_unique<PluginProcessor>();
    test_helpers::prepare (*processor, 48000.0, 256);
    editor = std::make_unique<PluginEditor> (*processor);
    settle();

    const auto lowPassHz = [this] { return processor->apvts.getRawParameterValue (pLPFreqSldr)->load(); };
    ASSERT_EQ (lowPassHz(), 21000.0f);
    ASSERT_FALSE (markerShown());

    for (const auto* slot : { "switch to the untouched slot B", "switch back to slot A" })
    {
        SCOPED_TRACE (slot);
        clickABSelect();
        settle();
        EXPECT_EQ (lowPassHz(), 21000.0f);
        EXPECT_FALSE (markerShown());
    }

    // A switch that does change a setting still marks.
    setPlainValue (*processor, pTremorGainSldr, 55.0f);
    settle();
    bar().clearRedDot();
    clickABSelect();
    settle();
    EXPECT_TRUE (markerShown());
}

TEST_F (ModifiedMarkerTest, SwitchingToACopyTakenBeforeASaveLeavesTheMarkerOff)
{
    // Slot B is filled while the marker is on; the save then clears it, and B holds the saved settings.
    setPlainValue (*processor, pTremorGainSldr, 55.0f);
    settle();
    ASSERT_TRUE (markerShown());
    panel().buttonClicked (panel().findButton ("A/B copy"));
    bar().buttonClicked (&bar().saveButton);
    settle();
    ASSERT_FALSE (markerShown());
    clickABSelect();
    settle();
    EXPECT_FALSE (markerShown());
}
