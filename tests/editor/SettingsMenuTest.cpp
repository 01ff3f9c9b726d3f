/*
 * Tests for the editor's settings menu. Each test builds a processor and an editor over a scoped
 * shared-documents folder, then drives the menu through fillSettingsMenu, buttonClicked and
 * handleMenuResult. Results are checked in the menu's items, the processor's state, the default
 * preset file, open warning dialogs and the programs a recorder says were started. menuLines
 * flattens the menu into text lines so a whole menu compares as one string. closeWarnings reads
 * and deletes WARNING dialogs so no dialog carries over from one case to the next.
 */
#include "editor/PluginEditor.h"
#include "helpers/ComponentHelpers.h"
#include "helpers/ProcessorHelpers.h"
#include "helpers/TestHelpers.h"
#include "platform/Launcher.h"
#include "presets/SettingsEntry.h"
#include "presets/StateCodec.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    struct SettingsMenuTest : public testing::Test
    {
        SettingsMenuTest()
        {
            documents.presetsFolder().createDirectory();
            processor = std::make_unique<PluginProcessor>();
            editor = std::make_unique<PluginEditor> (*processor);
        }

        ~SettingsMenuTest() override
        {
            // The editor is built on a reference to the processor, so it is destroyed first; the
            // reverse order would leave it pointing at a destroyed processor.
            editor.reset();
            processor.reset();
        }

        /** Every item of the menu, nested ones after their sub-menu's name: text, id and tick. */
        juce::StringArray menuLines()
        {
            juce::StringArray lines;
            // walk is a std::function so the lambda can call itself for sub-menus, adding two
            // spaces per level. A sub-menu's line ends in ">" with no id, and others end in their
            // id. For example, a ticked item "Dark" with id 22 one level deep gives "  Dark 22 *".
            std::function<void (const juce::PopupMenu&, const juce::String&)> walk = [&] (const juce::PopupMenu& menu, const juce::String& indent)
            {
                for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
                {
                    const auto& item = items.getItem();
                    lines.add (indent + item.text + (item.subMenu != nullptr ? ">" : " " + juce::String (item.itemID))
                               + (item.isTicked ? " *" : "") + (item.isEnabled ? "" : " (disabled)"));
                    if (item.subMenu != nullptr)
                        walk (*item.subMenu, indent + "  ");
                }
            };
            walk (editor->settingsMenu, {});
            return lines;
        }

        /** The messages of the open "WARNING" dialogs, which are closed as they are read. */
        juce::StringArray closeWarnings()
        {
            juce::StringArray messages;
            // Walks from the highest index down, so deleting a dialog does not shift the indexes
            // still to be visited.
            for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
                if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
                    if (dialog->getName() == "WARNING")
                    {
                        // A dialog whose content is not a Label still adds an empty message, so it
                        // counts in the compared list.
                        auto* label = dynamic_cast<juce::Label*> (dialog->getContentComponent());
                        messages.add (label != nullptr ? label->getText() : juce::String());
                        delete dialog;
                    }
            return messages;
        }

        // Declared before the processor and editor, so the documents folder exists before they are
        // built and is removed only after both are gone.
        test_helpers::ScopedSharedDocuments documents;
        std::unique_ptr<PluginProcessor> processor;
        std::unique_ptr<PluginEditor> editor;
    };
} // namespace

TEST_F (SettingsMenuTest, OffersEveryItemWithItsIdNestingAndTicks)
{
    // Each case gives a theme option (void keeps the processor's default), the OS Skips Soul
    // toggle, and the theme line expected to be ticked. "DARK" and "bright" check that the option
    // matches whatever its case.
    const struct { juce::var option; bool skipsSoul; const char* ticked; } cases[] {
        { juce::var(), false, "    Preset 23 *" },
        { "DARK", true, "    Dark 22 *" },
        { "bright", false, "    Bright 21 *" },
        { "preset", false, "    Preset 23 *" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.option.toString());
        if (! c.option.isVoid())
            processor->setEXTRAState (c.option, Globals::pThemeOpt, Globals::pEXTRATree);
        editor->osSkipsSoulBtn.setToggleState (c.skipsSoul, juce::dontSendNotification);
        // Refilled per case, so ticks reflect the state just set.
        editor->fillSettingsMenu();

        const auto lines = menuLines();
        // Theme lines are built by cutting two of the four leading spaces and adding " *" to the
        // one c.ticked names. For "DARK", "    Dark 22" becomes "  Dark 22 *".
        const juce::StringArray expected {
            "About 1",
            "User Guide>",
            "  Print Mode>", "    English 4", "    German 6", "    Japanese 8",
            "  Dark Mode>", "    English 11", "    German 13", "    Japanese 15",
            "OS Settings>",
            juce::String ("  OS Skips Soul 17") + (c.skipsSoul ? " *" : ""), "  OS Skips O2 18", "  OS at X2 19",
            "Set Default Size 20",
            "Theme Settings>",
            juce::String ("    Bright 21").substring (2) + (juce::String (c.ticked).contains ("Bright") ? " *" : ""),
            juce::String ("    Dark 22").substring (2) + (juce::String (c.ticked).contains ("Dark") ? " *" : ""),
            juce::String ("    Preset 23").substring (2) + (juce::String (c.ticked).contains ("Preset") ? " *" : ""),
        };
        // Joined into single strings, so a failure shows the whole menu side by side rather than
        // one mismatched item.
        EXPECT_EQ (lines.joinIntoString ("\n"), expected.joinIntoString ("\n"));
    }

    // A click that leaves the menu switch off opens nothing.
    editor->settingsMenu.clear();
    // The menu is cleared just before, so an empty menu after the click shows that nothing
    // refilled it.
    editor->menuBtn.setToggleState (false, juce::dontSendNotification);
    editor->buttonClicked (&editor->menuBtn);
    EXPECT_EQ (editor->settingsMenu.getNumItems(), 0);
}

TEST_F (SettingsMenuTest, GuidesOpenThroughTheDesktopViewerAndAMissingOneSaysSo)
{
    juce::StringArray started;
    // The recorder starts nothing and reports success. Arguments are joined with "|", so an ending
    // of " " plus the path proves the path came as the only argument.
    platform::ScopedProgramStarter recorder ([&] (const juce::String& program, const juce::StringArray& arguments)
    {
        started.add (program + " " + arguments.joinIntoString ("|"));
        return true;
    });
    const juce::StringArray missing { "File does not exist!" };

    // Ids 3 to 9 map to the plain guides and 10 to 16 to the "_D" guides, with the suffixes in the
    // same order.
    const struct { int id; const char* suffix; } cases[] {
        { 3, "ZH.pdf" }, { 4, "EN.pdf" }, { 5, "FR.pdf" }, { 6, "DE.pdf" }, { 7, "IT.pdf" }, { 8, "JA.pdf" }, { 9, "ES.pdf" },
        { 10, "ZH_D.pdf" }, { 11, "EN_D.pdf" }, { 12, "FR_D.pdf" }, { 13, "DE_D.pdf" }, { 14, "IT_D.pdf" }, { 15, "JA_D.pdf" }, { 16, "ES_D.pdf" },
    };

    const auto guideFolder = documents.get().getChildFile ("Orvanell/K715 Calvara/User Guides");
    ASSERT_TRUE (guideFolder.createDirectory());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto guide = guideFolder.getChildFile (juce::String ("K715 Calvara User Guide-") + c.suffix);
        // userGuideFor gives the expected path whether or not the file exists yet.
        EXPECT_EQ (editor->userGuideFor (c.id), guide);

        // Missing: the warning, nothing started.
        started.clear();
        editor->handleMenuResult (c.id);
        EXPECT_TRUE (started.isEmpty());
        EXPECT_EQ (closeWarnings(), missing);

        // There: handed to the viewer as one argument.
        ASSERT_TRUE (guide.replaceWithText ("%PDF"));
        editor->handleMenuResult (c.id);
        ASSERT_EQ (started.size(), 1);
        EXPECT_TRUE (started[0].endsWith (" " + guide.getFullPathName()));
        EXPECT_EQ (closeWarnings(), juce::StringArray());
        // Deleted again so each id starts from the missing case.
        guide.deleteFile();
    }

    // A directory where a guide should be is missing too.
    ASSERT_TRUE (editor->userGuideFor (4).createDirectory());
    editor->handleMenuResult (4);
    EXPECT_EQ (closeWarnings(), missing);
}

TEST_F (SettingsMenuTest, AGuideTheViewerCannotOpenIsNotCalledMissing)
{
    // The opener reports failure, so the file exists but cannot be shown.
    platform::ScopedProgramStarter failingOpener ([] (const juce::String&, const juce::StringArray&) { return false; });

    const auto guide = editor->userGuideFor (4);
    // The fixture does not create the guide folder, so its parent is made here.
    ASSERT_TRUE (guide.getParentDirectory().createDirectory());
    ASSERT_TRUE (guide.replaceWithText ("%PDF"));

    editor->handleMenuResult (4);
    EXPECT_EQ (closeWarnings(), juce::StringArray { "The document viewer could not be started." });
}

TEST_F (SettingsMenuTest, TheOversamplingItemsFlipTheirParameters)
{
    // Each oversampling item id with the parameter name it should toggle.
    const struct { int id; const juce::String* parameter; } cases[] {
        { PluginEditor::osSkipsSoulItem, &pOsSkipsSoulBtn }, { PluginEditor::osSkipsO2Item, &pSkipOsForO2Btn },
        { PluginEditor::osAtX2Item, &pFixOsX2Btn },
    };

    for (const auto& c : cases)
    {
        const auto before = test_helpers::plainValueOf (*processor, *c.parameter);
        editor->handleMenuResult (c.id);
        // Pending messages are dispatched before reading, so a change posted to the message thread
        // is seen.
        test_helpers::dispatchPendingMessages();
        EXPECT_NE (test_helpers::plainValueOf (*processor, *c.parameter), before) << *c.parameter;
        // A second click must restore the first value, showing the item flips rather than sets.
        editor->handleMenuResult (c.id);
        test_helpers::dispatchPendingMessages();
        EXPECT_EQ (test_helpers::plainValueOf (*processor, *c.parameter), before) << *c.parameter;
    }

    // Dismissed or unknown: nothing.
    const auto state = test_helpers::stateOf (*processor);
    // Dismissed and unknown ids are 0 and -1 plus 2 and 24, none of which appears as an item in
    // the expected menu. The state must stay unchanged.
    for (const auto id : { 0, 2, 24, -1 })
        editor->handleMenuResult (id);
    test_helpers::dispatchPendingMessages();
    EXPECT_EQ (test_helpers::stateOf (*processor), state);
}

TEST_F (SettingsMenuTest, SetDefaultSizeAndTheGlobalThemeReachTheStateAndThePresetFiles)
{
    const auto defaultFile = documents.presetsFolder().getChildFile ("Default" + Globals::PresetExtention);
    // A stored size of 911 by 509 differs from the 1200 by 671 the editor is set to, so the
    // written values prove the item rewrote them.
    processor->setEXTRAState (911, Globals::pWindowWidth, Globals::pEXTRATree);
    processor->setEXTRAState (509, Globals::pWindowHeight, Globals::pEXTRATree);
    const auto state = test_helpers::stateOf (*processor);
    // The default file is seeded with the current state so that its entries exist before the menu
    // action updates them.
    ASSERT_TRUE (defaultFile.replaceWithData (state.getData(), state.getSize()));
    // Rereads and decodes the file on every call. An undecodable file or a missing key yields a
    // void var, which fails the comparisons.
    const auto fileEntry = [&] (const juce::String& key)
    {
        juce::MemoryBlock bytes;
        defaultFile.loadFileAsData (bytes);
        const auto xml = state_codec::decode (bytes.getData(), bytes.getSize());
        return xml == nullptr ? juce::var() : settings_entry::read (juce::ValueTree::fromXml (*xml), Globals::pEXTRATree, key).value_or (juce::var());
    };

    editor->setSize (1200, 671);
    // Cleared so the later check proves the action itself set the flag.
    processor->HostDirtyFlag = false;
    editor->handleMenuResult (PluginEditor::setDefaultSizeItem);
    EXPECT_EQ ((int) fileEntry (Globals::pWindowWidth), 1200);
    EXPECT_EQ ((int) fileEntry (Globals::pWindowHeight), 671);
    EXPECT_EQ ((int) processor->getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree), 1200);
    EXPECT_TRUE (processor->HostDirtyFlag);

    processor->HostDirtyFlag = false;
    // The dark item stores lowercase "dark" in both the state and the file, sets themeFlag to 0
    // and hides the theme button.
    editor->handleMenuResult (PluginEditor::darkThemeItem);
    EXPECT_EQ (processor->getEXTRAState (Globals::pThemeOpt, Globals::pEXTRATree).toString(), "dark");
    EXPECT_EQ (fileEntry (Globals::pThemeOpt).toString(), "dark");
    EXPECT_EQ (editor->mainPanel.themeFlag, 0);
    EXPECT_FALSE (editor->themeBtn.isVisible());
    EXPECT_TRUE (processor->HostDirtyFlag);

    // The preset theme brings the theme button back.
    editor->handleMenuResult (PluginEditor::presetThemeItem);
    EXPECT_EQ (fileEntry (Globals::pThemeOpt).toString(), "preset");
    EXPECT_TRUE (editor->themeBtn.isVisible());
}

TEST_F (SettingsMenuTest, AboutShowsOverEverythingWithinOneTickAndAPressElsewhereClosesIt)
{
    // The plotter is switched on first, the state in which the About window must still end up
    // above the graph and range controls.
    editor->plotterBtn.setToggleState (true, juce::dontSendNotification);
    editor->buttonClicked (&editor->plotterBtn);

    editor->handleMenuResult (PluginEditor::aboutItem);
    // The menu only requests the window once and covers the editor with the backdrop. The window
    // itself appears on the next measurement tick.
    EXPECT_EQ (editor->aboutWindow.showRequested, 1);
    EXPECT_EQ (editor->aboutBackdrop.getBounds(), editor->getLocalBounds());

    editor->timerCallback (PluginEditor::measurementTimer);
    EXPECT_TRUE (editor->aboutWindow.isVisible());
    EXPECT_FALSE (editor->mainPanel.isVisible());
    // Over the graph and the range controls, which were added after it.
    const auto& children = editor->getChildren();
    // A higher child index is drawn later, so it lies over the components below it.
    for (juce::Component* below : { (juce::Component*) &editor->irGraph, (juce::Component*) &editor->rangeSldr,
                                    (juce::Component*) &editor->rangeUpBtn, (juce::Component*) &editor->rangeDownBtn })
        EXPECT_GT (children.indexOf (&editor->aboutWindow), children.indexOf (below));

    // A press near the top-left corner, on the backdrop; the close takes effect only on the about
    // timer's tick.
    editor->mouseDown (test_helpers::mouseEventAt (*editor, { 5.0f, 5.0f }));
    editor->timerCallback (PluginEditor::aboutTimer);
    EXPECT_FALSE (editor->aboutWindow.isVisible());
    EXPECT_TRUE (editor->mainPanel.isVisible());
}
