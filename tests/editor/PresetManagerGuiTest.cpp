/*
 * Tests the preset bar (PresetManagerGui) against a real PluginProcessor and a private presets
 * folder. It covers listing, selection, loading on a choice or on previous/next, save and save-as
 * with their failure paths, and loads that race a host's render and prepare threads. PresetBarTest
 * writes four presets with distinct Tremor Gain values, so gain() alone tells which one was
 * loaded. Its open() builds the bar and swaps the warning and replace-question callbacks for
 * recorders. PresetBarInPanelTest puts the bar in a full PluginGUI on the desktop so clicks travel
 * through the window's peer, and WhatTheUserHas snapshots what a failed load must leave unchanged.
 */
#include "editor/PluginEditor.h"
#include "editor/PresetManagerGui.h"
#include "helpers/ComponentHelpers.h"
#include "helpers/EscapedStates.h"
#include "helpers/FileHelpers.h"
#include "helpers/LaterVersionStates.h"
#include "helpers/ProcessorHelpers.h"
#include "helpers/TestHelpers.h"
#include "presets/PresetFile.h"
#include "presets/PresetManager.h"
#include "presets/StateCodec.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#if JUCE_LINUX
 #include <sys/fsuid.h>
 #include <unistd.h>
#endif

namespace
{
    using test_helpers::plainValueOf;
    using test_helpers::setPlainValue;

    /** A presets folder of its own (Default, A, B, C with Tremor Gain 10, 20, 30, 40), a processor
        on it and the bar. */
    struct PresetBarTest : public testing::Test
    {
        // The four gains 10, 20, 30 and 40 differ so that each load can be identified from the
        // live gain alone. The files exist before the processor is constructed.
        PresetBarTest()
        {
            folder.createDirectory();
            for (const auto& [name, gain] : { std::pair { "Default", 10.0f }, std::pair { "A", 20.0f },
                                              std::pair { "B", 30.0f }, std::pair { "C", 40.0f } })
                writePreset (name, gain);

            processor = std::make_unique<PluginProcessor>();
        }

        // The bar is built on a reference to *processor, so it is destroyed first and never
        // outlives the processor it points at.
        ~PresetBarTest() override
        {
            bar.reset();
            processor.reset();
            }

        /** A preset file made by a processor with one parameter set, as a user's save makes it. */
        void writePreset (const juce::String& name, float tremorGain, const juce::File& in = {})
        {
            // A throwaway processor produces the bytes, so each preset is exactly what the
            // plug-in's own state serialiser writes, not handcrafted text.
            PluginProcessor maker;
            setPlainValue (maker, pTremorGainSldr, tremorGain);
            maker.setEXTRAState (0, Globals::pPresetIndex, Globals::pEXTRATree); // the folder pass numbers it
            maker.setEXTRAState (name, Globals::pPresetName, Globals::pEXTRATree);
            // A default-constructed File for `in` means the fixture's presets folder; any other
            // folder receives the file instead.
            const auto file = (in == juce::File() ? folder : in).getChildFile (name + Globals::PresetExtention);
            // In a void helper, a failing ASSERT_TRUE returns from this helper only; the calling
            // test goes on running.
            ASSERT_TRUE (file.replaceWithData (test_helpers::stateOf (maker).getData(), test_helpers::stateOf (maker).getSize()));
        }

        // Each call builds a new bar, so a test can set entries first and then see how a fresh
        // editor reads them. The width of 216 is where the layout test's last button ends (188 +
        // 28).
        PresetManagerGui& open()
        {
            bar = std::make_unique<PresetManagerGui> (*processor);
            bar->setSize (216, 19);
            // Alerts become recorded strings of the form "title: message", so no modal window
            // opens. failedWrite builds that joined form for comparison.
            bar->showWarning = [this] (const juce::String& title, const juce::String& message) { warnings.add (title + ": " + message); };
            // The question is answered at once with replaceAnswer, which starts as false. The file
            // asked about is recorded, so save-as tests can check both the question and the effect
            // of each answer.
            bar->confirmReplace = [this] (const juce::File& existing, std::function<void (bool)> reply)
            {
                replaceQuestions.add (existing);
                reply (replaceAnswer);
            };
            // Without this, the list's update would arrive later, in the middle of the caller's
            // assertions, rather than before them.
            test_helpers::dispatchPendingMessages(); // the list's own change notification
            return *bar;
        }

        /** The live state as a load of the preset at index of the list Default, A, B, C leaves it. */
        void storeLoadedPreset (int index)
        {
            // Only the settings entries change, not any parameter. For example, index 2 stores
            // index 2 and the name "B", as if B had been loaded.
            setEntry (index, Globals::pPresetIndex);
            setEntry (juce::StringArray { "Default", "A", "B", "C" }[index], Globals::pPresetName);
        }

        // Entries live in the Globals::pEXTRATree settings tree. gain() reads Tremor Gain in plain
        // units, matching the values the presets were written with.
        juce::var entry (const juce::String& key) { return processor->getEXTRAState (key, Globals::pEXTRATree); }
        void setEntry (const juce::var& value, const juce::String& key) { processor->setEXTRAState (value, key, Globals::pEXTRATree); }
        float gain() { return plainValueOf (*processor, pTremorGainSldr); }
        // Joins every item with commas, for example "Default,A,B,C", so a single comparison checks
        // both the names and their order.
        juce::String itemTexts() const
        {
            juce::StringArray texts;
            for (int i = 0; i < bar->presetCombo.getNumItems(); ++i)
                texts.add (bar->presetCombo.getItemText (i));
            return texts.joinIntoString (",");
        }

        // Declared before folder because members are initialised in declaration order, and
        // folder's initialiser calls documents.presetsFolder().
        test_helpers::ScopedSharedDocuments documents;
        juce::File folder { documents.presetsFolder() };
        std::unique_ptr<PluginProcessor> processor;
        std::unique_ptr<PresetManagerGui> bar;
        juce::StringArray warnings;
        juce::Array<juce::File> replaceQuestions;
        // With the default of false, any test that does not set it declines every replacement.
        bool replaceAnswer = false;
    };

    /** The save dialog on the desktop, if one is open. */
    juce::FileBrowserComponent* openSaveDialog()
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Desktop::getInstance().getComponent (i)))
                if (auto* browser = test_helpers::findChild<juce::FileBrowserComponent> (*dialog))
                    return browser;

        return nullptr;
    }

    // The text a failed write records through open()'s showWarning: the title and the message
    // joined by ": ", ending with the file's full path.
    juce::String failedWrite (const juce::File& file)
    {
        return "Error whilst saving: Couldn't write to the specified file!\n\n" + file.getFullPathName();
    }

    /** While it lives, this thread meets file permissions as an ordinary user does, also when the
        tests run as root, whom none stop. */
    struct ScopedOrdinaryFileUser
    {
       #if JUCE_LINUX
        // On Linux, and only when the effective uid is 0, just the filesystem uid is switched, so
        // file permission checks behave as for that uid. The destructor switches it back. On other
        // platforms the struct is empty and does nothing.
        ScopedOrdinaryFileUser() : wasRoot (::geteuid() == 0) { if (wasRoot) ::setfsuid (65534); }
        ~ScopedOrdinaryFileUser() { if (wasRoot) ::setfsuid (0); }
        // Records whether a switch was made, so the destructor undoes only a change this object
        // made.
        const bool wasRoot;
       #endif
    };

    /** Everything a load would change or that a user would lose: the whole state (parameters and
        settings entries), the A/B slots, the modified marker and the list's selection and text. */
    struct WhatTheUserHas
    {
        // Copies every value at construction, so a later snapshot can be compared with this one
        // after a load attempt.
        explicit WhatTheUserHas (PluginGUI& panel)
            : state (test_helpers::stateOf (panel.pluginProcessor)),
              slotA (panel.pluginProcessor.abStateA), slotB (panel.pluginProcessor.abStateB),
              slot (panel.pluginProcessor.abSlot),
              markerEntry (panel.pluginProcessor.getEXTRAState (Globals::pRedDotState, Globals::pEXTRATree)),
              modified (panel.pluginProcessor.presetModified.load()),
              selectedId (panel.presetBar.presetCombo.getSelectedId()), text (panel.presetBar.presetCombo.getText())
        {
        }

        // EXPECT_EQ continues after a failure, so every field that differs is reported, not just
        // the first.
        void expectSameAs (const WhatTheUserHas& other) const
        {
            EXPECT_EQ (state, other.state);
            EXPECT_EQ (slotA, other.slotA);
            EXPECT_EQ (slotB, other.slotB);
            EXPECT_EQ (slot, other.slot);
            EXPECT_EQ (markerEntry, other.markerEntry);
            EXPECT_EQ (modified, other.modified);
            EXPECT_EQ (selectedId, other.selectedId);
            EXPECT_EQ (text, other.text);
        }

        // state is the whole serialised state, so any changed parameter or entry shows up as a
        // byte difference.
        juce::MemoryBlock state, slotA, slotB;
        int slot;
        juce::var markerEntry;
        bool modified;
        int selectedId;
        juce::String text;
    };

    /** The bar in its main panel on the desktop, presses delivered through the window's peer. */
    struct PresetBarInPanelTest : PresetBarTest
    {
        // Runs before the base destructor resets the processor, so the panel, which refers to
        // *processor, is gone first.
        ~PresetBarInPanelTest() override { close(); }

        void close()
        {
            // Takes the panel off the desktop before destroying it, so its window peer is released
            // first.
            if (panel != nullptr)
                panel->removeFromDesktop();
            panel.reset();
        }

        /** A new processor and panel with B made live, the preset at index loaded into it and then
            changed without a save (Tremor Gain 67, the meter switched to RMS), the marker shown and
            the host told. */
        PluginGUI& openWithUnsavedChanges (int index)
        {
            // The previous panel refers to the processor that is about to be replaced, so it is
            // closed first.
            close();
            processor = std::make_unique<PluginProcessor>();
            panel = std::make_unique<PluginGUI> (*processor);
            panel->setSize (1822, 1018);
            // Calling resized() directly lays the children out now, before any button is looked up
            // or clicked.
            panel->resized();
            // Being on the desktop gives the panel a peer for click() to press through. The
            // discarded snapshot forces one full paint pass.
            panel->addToDesktop (0);
            panel->setVisible (true);
            juce::ignoreUnused (panel->createComponentSnapshot (panel->getLocalBounds()));
            test_helpers::dispatchPendingMessages();

            // This click makes slot B live (abSlot 1), so the tests can check that the A/B slots
            // survive a failed load while B is active.
            click (*panel->findButton ("A/B select"));

            auto& b = panel->presetBar;
            // Without this flag, a selection only stores the index and loads nothing; see
            // ChoosingAPresetStoresItsIndexAndLoadsItOnlyOnceThePopupWasSeen.
            b.comboLAF.popupShown = 1; // as once the list's popup was drawn
            // ComboBox ids start at 1 and id 0 means nothing is selected, so the preset at list
            // index i has id i + 1.
            b.presetCombo.setSelectedId (index + 1);
            test_helpers::dispatchPendingMessages();
            // Runs the bar's restart timer by hand; the layout test shows that this starts the
            // processor's RedDotTimer, which later sets the marker.
            b.timerCallback (PresetManagerGui::redDotRestartTimer);

            // The gain is set to 66, the meter switched, then the gain set to 67. A parameter and
            // a panel setting both differ from the preset, and 67 is the value tests read as
            // "nothing loaded".
            setPlainValue (*processor, pTremorGainSldr, 66.0f);
            click (*panel->findButton ("PEAK/RMS"));
            setPlainValue (*processor, pTremorGainSldr, 67.0f);
            // The timers are run by hand so the marker entry is set and the panel's duties run
            // now, rather than after their intervals.
            processor->timerCallback (PluginProcessor::RedDotTimer);
            panel->timerCallback (PluginGUI::dutiesTimer);
            test_helpers::dispatchPendingMessages();
            // Cleared so that only loads after setup are seen. Tests read this as 0 for no load
            // and 1 for one load.
            b.presetLoaded = 0;
            return *panel;
        }

        /** Picks the item the list shows once more, as its popup does: the item's own action runs. */
        void pickTheShownPresetAgain()
        {
            // Runs the menu action of the item whose id is selected.
            // ChoosingAPresetStoresItsIndex... shows only the selected item carries an action.
            auto& box = panel->presetBar.presetCombo;
            for (juce::PopupMenu::MenuItemIterator items (*box.getRootMenu()); items.next();)
                if (items.getItem().itemID == box.getSelectedId() && items.getItem().action != nullptr)
                    items.getItem().action();
        }

        void click (juce::Component& c)
        {
            // getBounds is relative to the parent, so the area is converted into panel
            // coordinates. Its centre is then pressed through the peer, which goes through the
            // same hit-testing as a real mouse.
            const auto area = panel->getLocalArea (c.getParentComponent(), c.getBounds());
            test_helpers::clickThroughPeer (*panel, area.getCentre().toFloat());
        }

        // Returns an empty string while no toast is active, so an expected "" means no message was
        // shown.
        juce::String toastShown() const { return panel->toast.isActive() ? panel->toast.getMessage() : juce::String(); }

        std::unique_ptr<PluginGUI> panel;
    };
} // namespace

TEST_F (PresetBarTest, ListsThePresetsDefaultFirstAndSelectsTheStoredIndex)
{
    // Indexes 0 to 3 select id index + 1. Out-of-range indexes (4, -1) select nothing, even with
    // the name "D" stored. A void or non-numeric index selects Default.
    const struct { juce::var index; juce::String name; int selectedId; juce::String text; } cases[] {
        { juce::var(), "Default", 1, "Default" },
        { 2, "B", 3, "B" },
        { 3, "C", 4, "C" },
        { 4, "D", 0, "" },       // beyond the list
        { -1, "D", 0, "" },      // negative
        { "two", "Default", 1, "Default" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index.toString());
        // The void case runs first, while no index entry exists. Each later case overwrites the
        // entry, because the processor is shared across iterations.
        if (! c.index.isVoid())
            setEntry (c.index, Globals::pPresetIndex);
        setEntry (c.name, Globals::pPresetName);

        // A new bar for each case, so each case is read by a freshly built list.
        auto& b = open();
        EXPECT_EQ (itemTexts(), "Default,A,B,C");
        EXPECT_EQ (b.presetCombo.getSelectedId(), c.selectedId);
        EXPECT_EQ (b.presetCombo.getText(), c.text);
        EXPECT_EQ (gain(), 10.0f); // opening the editor never loads
    }
}

TEST_F (PresetBarTest, AnEmptyFolderShowsDefaultAndSteppingDoesNothing)
{
    // With the folder emptied, the list has no items, and only the text shown when nothing is
    // selected names Default.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        file.deleteFile();

    auto& b = open();
    EXPECT_EQ (b.presetCombo.getNumItems(), 0);
    EXPECT_EQ (b.presetCombo.getTextWhenNothingSelected(), "\t  Default");
    // With no items, neither arrow selects anything, and presetLoaded staying 0 shows that no load
    // happened.
    for (auto* button : { &b.previousButton, &b.nextButton })
    {
        b.buttonClicked (button);
        EXPECT_EQ (b.presetCombo.getSelectedId(), 0);
    }
    EXPECT_EQ (b.presetLoaded, 0);
}

TEST_F (PresetBarTest, ChoosingAPresetOfALaterVersionLoadsItsParametersAndEntries)
{
    // After the loop, every name the later-version states introduced must still be absent from the
    // probe.
    const test_helpers::NameTableProbe probe;

    for (const auto& state : test_helpers::laterVersionStates (probe, { pTremorGainSldr.toStdString(), "50" }, { Globals::pThemeBtn.toStdString(), "1" }))
    {
        SCOPED_TRACE (state.shape);
        const auto bytes = test_helpers::frameText (state.text);
        // D sorts after C, so it becomes the fifth item with id 5. The file is rewritten on each
        // iteration, once for each state shape.
        ASSERT_TRUE (folder.getChildFile ("D" + Globals::PresetExtention).replaceWithData (bytes.getData(), bytes.getSize()));
        // Resets the baseline each time, because the processor persists. A gain of 50 and a theme
        // of 1 can then only come from D.
        storeLoadedPreset (0);
        setPlainValue (*processor, pTremorGainSldr, 10.0f);
        setEntry (0, Globals::pThemeBtn);

        auto& b = open();
        ASSERT_EQ (itemTexts(), "Default,A,B,C,D");
        b.comboLAF.popupShown = 1;
        // sendNotificationSync makes the change handler, and so the load, run before setSelectedId
        // returns.
        b.presetCombo.setSelectedId (5, juce::sendNotificationSync);

        EXPECT_EQ (gain(), 50.0f);
        EXPECT_EQ ((int) entry (Globals::pThemeBtn), 1);
        EXPECT_EQ (b.presetCombo.getText(), "D"); // the name the folder pass wrote into it

        for (const auto& name : state.newNames)
            ASSERT_FALSE (probe.holds (name)) << name;
    }
}

TEST_F (PresetBarTest, TheSaveOfAStateWithTheLargestEntryAllowedLoadsAsAPreset)
{
    for (const auto& c : test_helpers::escapedCharacters)
    {
        SCOPED_TRACE (c.name);
        PluginProcessor source;
        // The crafted state passes through a processor's load and save first, so the preset file
        // holds what the plug-in itself writes for it.
        const auto loaded = test_helpers::frameText (test_helpers::stateWithEscapedName (c, test_helpers::largestEscapedName (c)));
        source.setStateInformation (loaded.getData(), (int) loaded.getSize());
        const auto saved = test_helpers::stateOf (source);
        ASSERT_TRUE (folder.getChildFile ("D" + Globals::PresetExtention).replaceWithData (saved.getData(), saved.getSize()));
        storeLoadedPreset (0);
        setPlainValue (*processor, pTremorGainSldr, 10.0f);

        auto& b = open();
        ASSERT_EQ (itemTexts(), "Default,A,B,C,D");
        b.comboLAF.popupShown = 1;
        b.presetCombo.setSelectedId (5, juce::sendNotificationSync);

        EXPECT_EQ (gain(), test_helpers::escapedStateTremorGain);
        // D is the fifth item, so its list index is 4, and the load stores that index.
        EXPECT_EQ ((int) entry (Globals::pPresetIndex), 4);
        EXPECT_EQ (entry (Globals::pPresetName).toString(), "D"); // the name the folder pass wrote into it
    }
}

TEST_F (PresetBarTest, APresetAsLongAsAStateMayBeIsNumberedInPlaceAndLoads)
{
    // Our save with an index of the same length as the one the folder pass gives it, filled with a
    // comment up to the longest text a state may hold.
    PluginProcessor maker;
    setPlainValue (maker, pTremorGainSldr, 42.5f);
    // 9.0 and 4.0 are both three characters long, so the folder pass can rewrite D's index to 4.0
    // in place without changing the file's length.
    maker.setEXTRAState (9.0, Globals::pPresetIndex, Globals::pEXTRATree);
    maker.setEXTRAState ("D", Globals::pPresetName, Globals::pEXTRATree);
    const auto ours = test_helpers::stateOf (maker);
    // Extracts the text inside the frame. It starts 8 bytes into the saved block and is frameBytes
    // shorter than the block.
    auto text = std::string (static_cast<const char*> (ours.getData()) + 8, ours.getSize() - state_codec::frameBytes);
    const std::string rootEnd = "</K715_Calvara>", commentMarkup = "<!---->";
    // Pads with x just before the root's closing tag, so the text reaches exactly maxBytes. For
    // example, with 1,000 characters of text and a maxBytes of 4,096, the comment gets 4,096 −
    // 1,000 − 7 = 3,089 x's, 7 being the length of "<!---->".
    text.insert (text.rfind (rootEnd), "<!--" + std::string (state_codec::maxBytes - text.size() - commentMarkup.size(), 'x') + "-->");
    ASSERT_EQ (text.size(), state_codec::maxBytes);

    const auto file = folder.getChildFile ("D" + Globals::PresetExtention);
    const auto bytes = test_helpers::frameText (text);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    storeLoadedPreset (0);

    auto& b = open();
    ASSERT_EQ (itemTexts(), "Default,A,B,C,D");
    const auto numbered = test_helpers::bytesOf (file);
    // An equal size shows the renumbering happened in place; a longer value would push the text
    // past maxBytes.
    EXPECT_EQ (numbered.getSize(), bytes.getSize());
    const std::string numberedText (static_cast<const char*> (numbered.getData()), numbered.getSize());
    EXPECT_NE (numberedText.find ("id=\"ov_k715_presetindex\" value=\"4.0\""), std::string::npos);

    b.comboLAF.popupShown = 1;
    b.presetCombo.setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (gain(), 42.5f);
    EXPECT_EQ ((int) entry (Globals::pPresetIndex), 4);
}

TEST_F (PresetBarTest, LaysOutItsButtonsAndListAndDrawsTheMarkerInItsCorner)
{
    auto& b = open();
    // The five pieces fill the 216-pixel width: save 0–28, a 1-pixel gap, previous 29–40, a
    // 3-pixel gap, list 43–173, a 3-pixel gap, next 176–187, a 1-pixel gap, save-as 188–216.
    EXPECT_EQ (b.saveButton.getBounds(), juce::Rectangle<int> (0, 0, 28, 19));
    EXPECT_EQ (b.previousButton.getBounds(), juce::Rectangle<int> (29, 0, 11, 19));
    EXPECT_EQ (b.presetCombo.getBounds(), juce::Rectangle<int> (43, 0, 130, 19));
    EXPECT_EQ (b.nextButton.getBounds(), juce::Rectangle<int> (176, 0, 11, 19));
    EXPECT_EQ (b.saveAsButton.getBounds(), juce::Rectangle<int> (188, 0, 28, 19));
    EXPECT_EQ (b.saveAsLAF.buttonSize.width, 28.0f);
    EXPECT_EQ (b.saveLAF.autoReleaseMs, 100);
    EXPECT_EQ (b.comboLAF.findColour (juce::ComboBox::backgroundColourId), juce::Colours::green);
    EXPECT_EQ (b.getTimerInterval (PresetManagerGui::redDotRepaintTimer), 1000);

    // isRed accepts a strongly red pixel. The marker is whatever is drawn in the bar's top-left
    // 5×5 pixels.
    const auto isRed = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60; };
    const auto marker = [&] { return b.createComponentSnapshot ({ 0, 0, 5, 5 }); };

    // A parameter change is marked at the processor's next marker tick.
    b.timerCallback (PresetManagerGui::redDotRestartTimer);
    // The restart starts the processor's RedDotTimer. The change itself is marked only when that
    // timer's callback runs, which sets the marker entry.
    EXPECT_TRUE (processor->isTimerRunning (PluginProcessor::RedDotTimer));
    EXPECT_FALSE (test_helpers::anyPixel (marker(), isRed));
    setPlainValue (*processor, pTremorGainSldr, 55.0f);
    processor->timerCallback (PluginProcessor::RedDotTimer);
    EXPECT_TRUE ((bool) entry (Globals::pRedDotState));
    EXPECT_TRUE (test_helpers::anyPixel (marker(), isRed));

    // A load clears it.
    b.comboLAF.popupShown = 1;
    // Id 2 is A. Loading it clears both the entry and the drawn marker.
    b.presetCombo.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FALSE ((bool) entry (Globals::pRedDotState));
    EXPECT_FALSE (test_helpers::anyPixel (marker(), isRed));
}

TEST_F (PresetBarTest, ChoosingAPresetStoresItsIndexAndLoadsItOnlyOnceThePopupWasSeen)
{
    setEntry (2, Globals::pShowPlotterBtn);
    auto& b = open();

    // Before the popup was seen, the selection of id 3 stores index 2 but loads nothing. Once
    // messages are delivered, the box goes back to Default.
    b.presetCombo.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ ((int) entry (Globals::pPresetIndex), 2);
    EXPECT_EQ (gain(), 10.0f);
    EXPECT_EQ (b.presetLoaded, 0);
    test_helpers::dispatchPendingMessages();
    EXPECT_EQ (b.presetCombo.getText(), "Default"); // the box goes back to the preset the settings are

    b.comboLAF.popupShown = 1;
    // Set so the load can be seen clearing it.
    processor->presetModified = true;
    b.presetCombo.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ ((int) entry (Globals::pPresetIndex), 3);
    EXPECT_EQ (gain(), 40.0f);
    EXPECT_EQ ((int) entry (Globals::pShowPlotterBtn), 2);   // the panel stays as it was
    EXPECT_EQ (entry (Globals::pPresetName).toString(), "C");
    EXPECT_EQ (b.presetCombo.getText(), "C");
    EXPECT_FALSE (processor->presetModified.load());
    EXPECT_EQ (b.presetLoaded, 1);
    // The load leaves the processor resumed, not suspended.
    EXPECT_FALSE (processor->isSuspended());
    EXPECT_EQ (processor->mainChain.getField (SubProcessor::bypass), 0.0f); // the parameter's value again

    // Picking the selected item again reloads it.
    setPlainValue (*processor, pTremorGainSldr, 77.0f);
    bool reloaded = false;
    for (juce::PopupMenu::MenuItemIterator items (*b.presetCombo.getRootMenu()); items.next();)
    {
        auto& item = items.getItem();
        EXPECT_EQ (item.action != nullptr, item.itemID == 4) << item.itemID;
        if (item.action != nullptr)
        {
            item.action();
            reloaded = true;
        }
    }
    EXPECT_TRUE (reloaded);
    EXPECT_EQ (gain(), 40.0f);
}

TEST_F (PresetBarTest, AFileThatCannotBeReadLoadsNothingAndAnUnreadableStateKeepsTheSettings)
{
    // A is stored as loaded, so a failed choice should leave index 1 and selection id 2 in place.
    storeLoadedPreset (1);
    auto& b = open();
    b.comboLAF.popupShown = 1;
    setPlainValue (*processor, pTremorGainSldr, 66.0f);
    juce::StringArray told;
    b.showMessage = [&] (const juce::String& message) { told.add (message); };

    // B's file now holds text that is no state, and C's file is deleted below. Each choice fails,
    // and the gain stays at 66.
    ASSERT_TRUE (folder.getChildFile ("B" + Globals::PresetExtention).replaceWithText ("not a state"));
    b.presetCombo.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (gain(), 66.0f);

    ASSERT_TRUE (folder.getChildFile ("C" + Globals::PresetExtention).deleteFile());
    b.presetCombo.setSelectedId (4, juce::sendNotificationSync);
    test_helpers::dispatchPendingMessages();
    EXPECT_EQ (gain(), 66.0f);
    EXPECT_EQ ((int) entry (Globals::pPresetIndex), 1); // neither file's index is stored
    EXPECT_EQ (b.presetCombo.getSelectedId(), 2);
    // One message per failed choice, in order, reported through showMessage, not through the
    // warning callback.
    EXPECT_EQ (told.joinIntoString ("|"), "Could not read the preset \"B\"|Could not read the preset \"C\"");
    EXPECT_EQ (b.presetLoaded, 0);
}

TEST_F (PresetBarTest, PreviousAndNextStepWithinTheListAndLoadOnce)
{
    storeLoadedPreset (1);
    auto& b = open();
    ASSERT_EQ (b.presetCombo.getSelectedId(), 2);

    // Starting at A (id 2), previous reaches Default, then stays at id 1. Next steps up to C, then
    // stays at id 4. Each gain is the one that preset was written with.
    const struct { juce::Button* button; int id; float gain; } steps[] {
        { &b.previousButton, 1, 10.0f },
        { &b.previousButton, 1, 10.0f },   // at the first item: nothing
        { &b.nextButton, 2, 20.0f },
        { &b.nextButton, 3, 30.0f },
        { &b.nextButton, 4, 40.0f },
        { &b.nextButton, 4, 40.0f },       // at the last item: nothing
    };

    for (const auto& step : steps)
    {
        // Set to 99 before the click, and again after it, so the dispatch below would show any
        // second, queued load.
        setPlainValue (*processor, pTremorGainSldr, 99.0f);
        b.presetLoaded = 0;
        b.buttonClicked (step.button);
        // Only a step that moved loads. At either end nothing loads, and the stored index is not
        // checked.
        const auto moved = b.presetLoaded != 0;
        EXPECT_EQ (b.presetCombo.getSelectedId(), step.id);

        // Nothing loads the preset a second time once the messages are delivered.
        setPlainValue (*processor, pTremorGainSldr, 99.0f);
        test_helpers::dispatchPendingMessages();
        EXPECT_EQ (gain(), 99.0f);
        if (moved)
        {
            EXPECT_EQ ((int) entry (Globals::pPresetIndex), step.id - 1);
        }
    }

    // With nothing selected, next selects and loads the first preset.
    b.presetCombo.setSelectedId (0, juce::dontSendNotification);
    b.buttonClicked (&b.nextButton);
    EXPECT_EQ (b.presetCombo.getSelectedId(), 1);
    EXPECT_EQ (gain(), 10.0f);
}

TEST_F (PresetBarTest, SaveWritesTheStateIntoTheSelectedPresetOnly)
{
    // B is stored, at index 2.
    storeLoadedPreset (2);
    auto& b = open();
    setPlainValue (*processor, pTremorGainSldr, 12.5f);
    processor->presetModified = true;
    setEntry (1, Globals::pRedDotState);

    // A preset added by someone else after the list was read moves B to another position.
    writePreset ("AA", 90.0f);
    // AA sorts between A and B, so index 2 now lists AA. AA's bytes staying unchanged shows that
    // the save went to B by name, not by position.
    const auto aa = test_helpers::bytesOf (folder.getChildFile ("AA" + Globals::PresetExtention));

    b.buttonClicked (&b.saveButton);
    const auto b_file = folder.getChildFile ("B" + Globals::PresetExtention);
    // B's file equals the live state byte for byte.
    EXPECT_EQ (test_helpers::bytesOf (b_file), test_helpers::stateOf (*processor));
    EXPECT_EQ (test_helpers::bytesOf (folder.getChildFile ("AA" + Globals::PresetExtention)), aa);
    EXPECT_EQ (entry (Globals::pPresetName).toString(), "B");
    EXPECT_FALSE ((bool) entry (Globals::pRedDotState));
    EXPECT_FALSE (processor->presetModified.load());
    EXPECT_EQ (b.presetLoaded, 1);
    EXPECT_TRUE (warnings.isEmpty());

    PluginProcessor reader;
    const auto saved = test_helpers::bytesOf (b_file);
    reader.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (plainValueOf (reader, pTremorGainSldr), 12.5f);

    // Nothing selected: nothing to save over, so it asks for a name and writes nothing yet.
    const auto before = test_helpers::bytesOf (b_file);
    b.presetLoaded = 0;
    b.presetCombo.setSelectedId (0, juce::dontSendNotification);
    b.buttonClicked (&b.saveButton);
    EXPECT_NE (openSaveDialog(), nullptr);
    EXPECT_EQ (b.presetLoaded, 0);
    EXPECT_EQ (test_helpers::bytesOf (b_file), before);
    EXPECT_TRUE (warnings.isEmpty());
}

TEST_F (PresetBarTest, ANameEntryWhoseNamesAreInAnotherCaseIsTheOneASaveUpdates)
{
    // Each form writes the name entry's id or value attribute name in a different case.
    const struct { const char* name; const char* written; } forms[] {
        { "the id's name", "ID=\"ov_k715_presetname\" value=\"" },
        { "the value's name", "id=\"ov_k715_presetname\" VALUE=\"" },
        { "both names", "Id=\"ov_k715_presetname\" vALUE=\"" },
    };

    for (const auto& form : forms)
    {
        SCOPED_TRACE (form.name);
        bar.reset();
        processor = std::make_unique<PluginProcessor>();
        storeLoadedPreset (2);
        setPlainValue (*processor, pTremorGainSldr, 12.5f);
        const auto ours = test_helpers::stateOf (*processor);
        // Extracts the state text, starting 8 bytes into the block and 9 bytes shorter than it.
        auto text = juce::String::fromUTF8 (static_cast<const char*> (ours.getData()) + 8, (int) ours.getSize() - 9);
        ASSERT_TRUE (text.contains ("id=\"ov_k715_presetname\" value=\"B\""));
        // The stored name becomes "old", so the loaded state disagrees with the selected preset B,
        // and the save must put "B" back.
        text = text.replace ("value=\"B\"", "value=\"old\"");
        const auto loaded = test_helpers::frameText (text.replace ("id=\"ov_k715_presetname\" value=\"", form.written).toStdString());

        auto& b = open(); // B selected, as the state holds
        // Loaded after open(), so the bar still has B selected while the live state carries the
        // odd-case entry.
        processor->setStateInformation (loaded.getData(), (int) loaded.getSize());
        b.buttonClicked (&b.saveButton);
        EXPECT_TRUE (warnings.isEmpty());

        int numNameEntries = 0;
        // Counts children whose first property's value is the preset-name id, whatever that
        // property's name is. Exactly one means the save updated the odd-case entry rather than
        // adding a second.
        for (const auto& child : processor->apvts.state)
            numNameEntries += child.getNumProperties() > 0 && child.getProperty (child.getPropertyName (0)).toString() == Globals::pPresetName ? 1 : 0;
        EXPECT_EQ (numNameEntries, 1);
        EXPECT_EQ (entry (Globals::pPresetName).toString(), "B");

        // The save over B and the live state both load again, with the name.
        for (const auto& saved : { test_helpers::bytesOf (folder.getChildFile ("B" + Globals::PresetExtention)), test_helpers::stateOf (*processor) })
        {
            PluginProcessor reader;
            reader.setStateInformation (saved.getData(), (int) saved.getSize());
            EXPECT_EQ (plainValueOf (reader, pTremorGainSldr), 12.5f);
            EXPECT_EQ (reader.getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString(), "B");
        }
    }
}

TEST_F (PresetBarTest, ASaveThatCannotWriteSaysSoAndKeepsTheMarkerAndTheName)
{
    storeLoadedPreset (3);
    auto& b = open();
    const auto nameBefore = entry (Globals::pPresetName).toString();
    const auto c_file = folder.getChildFile ("C" + Globals::PresetExtention);

    // The order matters: the second case first clears read-only, so the deletion can succeed.
    const struct { const char* name; std::function<void()> breakIt; } cases[] {
        { "read-only file", [&] { c_file.setReadOnly (true); } },
        { "file removed", [&] { c_file.setReadOnly (false); c_file.deleteFile(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.breakIt();
        // Each case sets fresh unsaved changes, so the failed save is seen to keep the marker, the
        // modified flag and the name.
        setPlainValue (*processor, pTremorGainSldr, 33.0f);
        processor->presetModified = true;
        setEntry (1, Globals::pRedDotState);
        warnings.clear();
        b.presetLoaded = 0;

        b.buttonClicked (&b.saveButton);
        EXPECT_EQ (warnings.joinIntoString ("|"), failedWrite (c_file));
        EXPECT_TRUE ((bool) entry (Globals::pRedDotState));
        EXPECT_TRUE (processor->presetModified.load());
        EXPECT_EQ (entry (Globals::pPresetName).toString(), nameBefore);
        EXPECT_EQ (b.presetLoaded, 0);
    }

    // After a failed save over a removed file, the file still does not exist; nothing recreated
    // it.
    EXPECT_FALSE (c_file.exists()); // a removed preset is not written back
}

TEST_F (PresetBarTest, SaveAsIntoTheFolderListsSelectsAndLoadsTheNewPreset)
{
    auto& b = open();
    setPlainValue (*processor, pTremorGainSldr, 25.0f);
    processor->presetModified = true;
    // Cleared first, so a save-as setting it is observable.
    processor->HostDirtyFlag = false;

    // The cases build on each other, so each listing includes the items earlier cases added. Bb
    // sorts after B. "v1.2" has the extension appended, because ".2" is not the preset extension.
    const struct { juce::String chosen; juce::String file; juce::String listed; } cases[] {
        { "Bb" + Globals::PresetExtention, "Bb" + Globals::PresetExtention, "Default,A,B,Bb,C" },
        { "My Mix", "My Mix" + Globals::PresetExtention, "Default,A,B,Bb,C,My Mix" },          // extension appended
        { "v1.2", "v1.2" + Globals::PresetExtention, "Default,A,B,Bb,C,My Mix,v1.2" },          // a dot is no extension
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        b.saveAs (folder.getChildFile (c.chosen));
        const auto file = folder.getChildFile (c.file);
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (itemTexts(), c.listed);
        const auto name = PresetManager::presetNameOf (file);
        EXPECT_EQ (b.presetCombo.getText(), name);
        EXPECT_EQ (b.presetCombo.getItemText (b.presetCombo.getSelectedItemIndex()), name);
        // The stored index is the new preset's position in the list, for example 3 for Bb in
        // "Default,A,B,Bb,C".
        EXPECT_EQ ((int) entry (Globals::pPresetIndex), b.presetCombo.getSelectedItemIndex());
        EXPECT_EQ (entry (Globals::pPresetName).toString(), name);
        EXPECT_EQ (gain(), 25.0f);
        EXPECT_FALSE (processor->presetModified.load());
        EXPECT_TRUE (processor->HostDirtyFlag);
        EXPECT_TRUE (warnings.isEmpty());
    }

    // Cancelled: nothing happens.
    const auto listed = itemTexts();
    // An empty File is treated as a cancelled dialog: nothing is written and the list stays the
    // same.
    b.saveAs (juce::File());
    EXPECT_EQ (itemTexts(), listed);
}

TEST_F (PresetBarTest, SaveAsAsksBeforeReplacingAPresetAlsoWhenTheExtensionWasAppended)
{
    storeLoadedPreset (1);
    auto& b = open();
    setPlainValue (*processor, pTremorGainSldr, 55.0f);
    const auto a_file = folder.getChildFile ("A" + Globals::PresetExtention);

    // "A" and "A" with the extension both name A's file, so both ask about it. The extension is
    // appended before the existence check.
    const struct { juce::String chosen; bool replace; } cases[] {
        { "A", false }, { "A" + Globals::PresetExtention, false }, { "A", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen + (c.replace ? " replaced" : " kept"));
        const auto before = test_helpers::bytesOf (a_file);
        replaceQuestions.clear();
        replaceAnswer = c.replace;

        b.saveAs (folder.getChildFile (c.chosen));

        EXPECT_EQ (replaceQuestions, juce::Array<juce::File> { a_file });
        EXPECT_TRUE (warnings.isEmpty());
        if (c.replace)
        {
            // The live settings, renumbered by the folder pass like any preset.
            const auto saved = test_helpers::decodeFile (a_file);
            ASSERT_NE (saved, nullptr);
            EXPECT_EQ (saved->getChildByAttribute ("id", pTremorGainSldr)->getDoubleAttribute ("value"), 55.0);
            EXPECT_EQ (saved->getChildByAttribute ("id", Globals::pPresetName)->getStringAttribute ("value"), "A");
            EXPECT_EQ (b.presetCombo.getText(), "A");
        }
        else
        {
            EXPECT_EQ (test_helpers::bytesOf (a_file), before);
            EXPECT_EQ (itemTexts(), "Default,A,B,C");
        }
        // The gain stays at 55 in every case. Neither declining nor replacing loads other values.
        EXPECT_EQ (gain(), 55.0f);
    }

    // A new name is not asked about.
    replaceQuestions.clear();
    b.saveAs (folder.getChildFile ("New"));
    EXPECT_TRUE (replaceQuestions.isEmpty());
    EXPECT_TRUE (folder.getChildFile ("New" + Globals::PresetExtention).existsAsFile());
}

TEST_F (PresetBarTest, TheSaveDialogOpensInThePresetsFolderWithAnEmptyNameCreatingTheFolder)
{
    auto& b = open();
    // The folder is deleted after the bar was built, so the save-as button must create it again
    // before the dialog opens there.
    ASSERT_TRUE (folder.deleteRecursively()); // gone since the instance started

    b.buttonClicked (&b.saveAsButton);

    EXPECT_TRUE (folder.isDirectory());
    auto* browser = openSaveDialog();
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), folder);
    auto* name = test_helpers::findChild<juce::TextEditor> (*browser);
    ASSERT_NE (name, nullptr);
    EXPECT_EQ (name->getText(), "");
}

TEST_F (PresetBarTest, APresetsFolderThatCannotBeCreatedIsNamedWhenASaveFails)
{
    auto& b = open();
    ASSERT_TRUE (folder.deleteRecursively());
    // The folder's parent becomes a file, so the folder cannot be created.
    ASSERT_TRUE (folder.getParentDirectory().deleteRecursively());
    ASSERT_TRUE (folder.getParentDirectory().replaceWithText ("a file where the folder should be"));

    EXPECT_EQ (b.saveDialogFolder(), documents.get().getChildFile ("Orvanell"));

    b.saveAs (folder.getChildFile ("New"));
    // The warning names the folder that could not be created, after the usual write-failure text.
    EXPECT_EQ (warnings.joinIntoString ("|"), "Error whilst saving: Couldn't write to the specified file!\n\n"
                                              "The folder could not be created:\n" + folder.getFullPathName());
}

TEST_F (PresetBarTest, SaveAsRefusesNamesThatMakeNoPresetAndSaysWhyOrWhatFailed)
{
    auto& b = open();
    const auto filesBefore = folder.findChildFiles (juce::File::findFiles, false).size();

    // The extension alone and a leading dot give no usable name. Each gives exactly one warning
    // starting with "Error whilst saving: " and adds no file; the count does not follow symlinks.
    for (const auto& chosen : { Globals::PresetExtention, juce::String (".hidden"), ".hidden" + Globals::PresetExtention })
    {
        SCOPED_TRACE (chosen);
        warnings.clear();
        b.saveAs (folder.getChildFile (chosen));
        EXPECT_EQ (warnings.size(), 1);
        EXPECT_TRUE (warnings[0].startsWith ("Error whilst saving: "));
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), filesBefore);
    }

    // A place that cannot hold a file: its "folder" is a file.
    const auto locked = documents.get().getChildFile ("not-a-folder");
    ASSERT_TRUE (locked.replaceWithText ("x"));
    // Unsaved changes are set first, so the failed save can be seen keeping the marker, the
    // modified flag and the name.
    setEntry (1, Globals::pRedDotState);
    processor->presetModified = true;
    const auto nameBefore = entry (Globals::pPresetName).toString();
    warnings.clear();
    b.saveAs (locked.getChildFile ("New"));
    EXPECT_EQ (warnings.joinIntoString ("|"), "Error whilst saving: Couldn't write to the specified file!\n\n"
                                              "The folder could not be created:\n" + locked.getFullPathName());
    EXPECT_FALSE (locked.getChildFile ("New" + Globals::PresetExtention).exists());
    EXPECT_TRUE ((bool) entry (Globals::pRedDotState));
    EXPECT_TRUE (processor->presetModified.load());
    EXPECT_EQ (entry (Globals::pPresetName).toString(), nameBefore);
}

TEST_F (PresetBarTest, SaveAsOutsideTheFolderWritesThereAndNeverLoadsAFolderPresetOfTheSameName)
{
    storeLoadedPreset (1);
    auto& b = open();
    setPlainValue (*processor, pTremorGainSldr, 61.0f);

    const auto elsewhere = documents.get().getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    // The file is named C, like the folder's C, but it lies outside the folder.
    b.saveAs (elsewhere.getChildFile ("C" + Globals::PresetExtention));

    const auto written = test_helpers::bytesOf (elsewhere.getChildFile ("C" + Globals::PresetExtention));
    PluginProcessor reader;
    reader.setStateInformation (written.getData(), (int) written.getSize());
    EXPECT_EQ (plainValueOf (reader, pTremorGainSldr), 61.0f);

    // Tremor Gain keeps 61; the folder's C (gain 40) was not loaded, and A stays selected as id 2
    // with index 1.
    EXPECT_EQ (gain(), 61.0f);                               // the folder's C (40) was not loaded
    EXPECT_EQ ((int) entry (Globals::pPresetIndex), 1);
    EXPECT_EQ (b.presetCombo.getSelectedId(), 2);
}

TEST_F (PresetBarTest, LoadsWhileTheHostRendersNeverRunABlockDuringTheChange)
{
    test_helpers::prepare (*processor, 48000.0, 256);
    auto& b = open();
    b.comboLAF.popupShown = 1;

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, blocksWhileSuspended { 0 };
    // Stands in for a host's audio thread. Each block holds the callback lock and is counted,
    // either as processed or as skipped while the processor is suspended.
    std::thread host ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        while (! stop)
        {
            // What every plug-in wrapper does around a block.
            const juce::ScopedLock lock (processor->getCallbackLock());
            buffer.clear();
            // A non-zero sample gives each block some input.
            buffer.setSample (0, 0, 0.5f);
            if (processor->isSuspended())
                ++blocksWhileSuspended;
            else
                processor->processBlock (buffer, midi);
            ++blocks;
        }
    });

    // Twenty loads cycling through ids 1 to 4. The last, i = 19, selects 1 + 19 % 4 = 4, which is
    // C, hence the gain of 40.
    for (int i = 0; i < 20; ++i)
        b.presetCombo.setSelectedId (1 + i % 4, juce::sendNotificationSync);

    // Processing resumes once the loads are done.
    const auto processedBefore = blocks.load() - blocksWhileSuspended.load();
    const auto giveUp = juce::Time::getMillisecondCounter() + 10000;
    while (blocks.load() - blocksWhileSuspended.load() < processedBefore + 10 && juce::Time::getMillisecondCounter() < giveUp)
        std::this_thread::yield();
    stop = true;
    host.join();

    EXPECT_GE (blocks.load() - blocksWhileSuspended.load(), processedBefore + 10);
    EXPECT_FALSE (processor->isSuspended());
    EXPECT_EQ (gain(), 40.0f);
}

TEST_F (PresetBarTest, LoadsSwitchesAndRestoresWhileTheHostPreparesLeaveTheChainsPreparedAsTheHostLastAsked)
{
    test_helpers::prepare (*processor, 48000.0, 256);
    PluginEditor editor (*processor);
    editor.plotterBtn.setToggleState (true, juce::dontSendNotification); // the response is measured too
    auto& panel = editor.mainPanel;
    panel.presetBar.comboLAF.popupShown = 1;
    test_helpers::dispatchPendingMessages();

    // The host prepares again and again on a thread of its own, as a host changing its rate does.
    const std::pair<double, int> hostSettings[] { { 96000.0, 64 }, { 44100.0, 2048 }, { 192000.0, 128 },
                                                  { 88200.0, 1024 }, { 32000.0, 300 }, { 176400.0, 1536 } };
    // 24 prepares cycle through the 6 settings. The last, i = 23, uses entry 23 % 6 = 5, which is
    // 176400 Hz and 1536 samples.
    constexpr size_t hostPrepares = 24;
    std::atomic<bool> go { false }, hostDone { false };
    std::thread host ([&]
    {
        while (! go)
            std::this_thread::yield();

        for (size_t i = 0; i < hostPrepares; ++i)
        {
            const auto [rate, blockSize] = hostSettings[i % std::size (hostSettings)];
            processor->setRateAndBufferSizeDetails (rate, blockSize);
            processor->prepareToPlay (rate, blockSize);
        }

        hostDone = true;
    });

    // Meanwhile the message thread loads presets, switches A/B and restores states.
    go = true;
    auto* abSelect = panel.findButton ("A/B select");
    // Runs at least 4 rounds, and keeps going until the host thread is done, so every prepare
    // overlaps message-thread work.
    for (int round = 0; round < 4 || ! hostDone; ++round)
    {
        panel.presetBar.presetCombo.setSelectedId (1 + round % 4, juce::sendNotificationSync);

        // Flips the toggle silently, then calls the handler directly, so the handler sees the new
        // state without a second toggle.
        abSelect->setToggleState (! abSelect->getToggleState(), juce::dontSendNotification);
        panel.buttonClicked (abSelect);

        // Sets the gain to 50 + round, then restores the saved state, which must overwrite that
        // gain.
        const auto saved = test_helpers::stateOf (*processor);
        setPlainValue (*processor, pTremorGainSldr, 50.0f + (float) round);
        processor->setStateInformation (saved.getData(), (int) saved.getSize());

        editor.measureResponse();
        processor->timerCallback (PluginProcessor::AnalyserFeedTimer);
        test_helpers::dispatchPendingMessages();
    }
    host.join();

    // Whoever prepared last, the chains are prepared as the host last asked.
    const auto [rate, blockSize] = hostSettings[(hostPrepares - 1) % std::size (hostSettings)];
    for (auto* chain : { &processor->mainChain, &processor->iirChain })
    {
        SCOPED_TRACE (chain->getName());
        EXPECT_EQ (chain->spec.sampleRate, rate);
        EXPECT_EQ (chain->spec.maximumBlockSize, (juce::uint32) blockSize);
        EXPECT_EQ (chain->getSampleRate(), rate);

        // No value the message thread set was overwritten by an older one that a prepare pushed.
        for (const auto& identifier : processor->getOwnParameterIDs())
        {
            // Compares only the parameters the chain holds a value for.
            if (const auto held = chain->getParameterValue (identifier))
            {
                EXPECT_EQ (*held, plainValueOf (*processor, identifier)) << identifier;
            }
        }
    }
    EXPECT_EQ (processor->getPreparedSampleRate(), rate);
    EXPECT_EQ (processor->hostBlockSize, blockSize);
    EXPECT_EQ (processor->irProcessor.spec.sampleRate, rate);
    EXPECT_GE (processor->getStagingCapacity(), blockSize);
    EXPECT_FALSE (processor->isSuspended());
}

TEST_F (PresetBarInPanelTest, ChoosingAPresetThatCannotBeReadLosesNothingAndSaysSo)
{
    // The other presets are readable to an ordinary user too, as in a documents folder.
    ASSERT_EQ (::chmod (documents.get().getFullPathName().toRawUTF8(), 0755), 0);
    const auto c_file = folder.getChildFile ("C" + Globals::PresetExtention);
    const auto a_state = test_helpers::bytesOf (folder.getChildFile ("A" + Globals::PresetExtention));

    const struct { const char* cause; std::function<void()> breakIt; } cases[] {
        { "not a state", [&] { ASSERT_TRUE (c_file.replaceWithText ("not a state")); } },
        { "another product's state", [&]
          {
              // The state is re-encoded with another root tag, so the file stays a valid encoding
              // but belongs to another product.
              auto xml = test_helpers::decodeFile (c_file);
              xml->setTagName ("K716_Other");
              const auto bytes = state_codec::encode (*xml);
              ASSERT_TRUE (c_file.replaceWithData (bytes.getData(), bytes.getSize()));
          } },
        { "too large", [&]
          {
              // A's state grown one byte past maxPresetFileBytes; setSize with true fills the new
              // byte with zero.
              auto bytes = a_state; // a state of ours, were it not so long
              bytes.setSize ((size_t) preset_file::maxPresetFileBytes + 1, true);
              ASSERT_TRUE (c_file.replaceWithData (bytes.getData(), bytes.getSize()));
          } },
        { "gone", [&] { ASSERT_TRUE (c_file.deleteFile()); } },
        { "not readable", [&] { ASSERT_EQ (::chmod (c_file.getFullPathName().toRawUTF8(), 0), 0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cause);
        // C is written again in each case, because the case before broke it.
        writePreset ("C", 40.0f);
        // Loads A (index 1) and then makes the unsaved changes, so a failed choice of C has
        // something to lose.
        auto& p = openWithUnsavedChanges (1);
        auto& b = p.presetBar;
        ASSERT_EQ (b.presetCombo.getText(), "A");
        ASSERT_TRUE ((bool) entry (Globals::pRedDotState));
        ASSERT_EQ (processor->abSlot, 1);
        ASSERT_EQ (gain(), 67.0f);

        c.breakIt();
        const WhatTheUserHas before (p);
        {
            // Only the choice runs under the ordinary user; the test's setup and checks keep their
            // own rights.
            const ScopedOrdinaryFileUser user;
            // A must be readable for this user, or the later reload of A would fail for an
            // unrelated reason.
            ASSERT_FALSE (test_helpers::bytesOf (folder.getChildFile ("A" + Globals::PresetExtention)).isEmpty());

            // Without a notification argument, the change handler is queued; the dispatch below
            // runs it.
            b.presetCombo.setSelectedId (4); // as the list's popup does once C is picked
            test_helpers::dispatchPendingMessages();
        }

        WhatTheUserHas (p).expectSameAs (before);
        EXPECT_EQ (b.presetLoaded, 0);
        EXPECT_EQ (toastShown(), "Could not read the preset \"C\"");

        // Picking the preset shown again still reloads it: the list never left it.
        pickTheShownPresetAgain();
        test_helpers::dispatchPendingMessages();
        EXPECT_EQ (gain(), 20.0f);
        EXPECT_EQ (b.presetLoaded, 1);
        ::chmod (c_file.getFullPathName().toRawUTF8(), 0644);
    }
}

TEST_F (PresetBarInPanelTest, PreviousAndNextStepOverPresetsThatCannotBeReadAndSaySo)
{
    const auto fileOf = [this] (const juce::String& name) { return folder.getChildFile (name + Globals::PresetExtention); };
    // C is deleted, while any other name is overwritten with text that is no state.
    const auto breakIt = [&] (const juce::String& name)
    {
        if (name == "C")
            ASSERT_TRUE (fileOf (name).deleteFile());
        else
            ASSERT_TRUE (fileOf (name).replaceWithText ("not a state"));
    };

    // Next from A with B broken skips to C (gain 40); previous from C skips back to A. With B and
    // C both broken, next from A has nothing readable to reach, so A stays with the unsaved 67.
    // Broken names that are stepped over get ": skipped" in the message.
    const struct { int loaded; std::vector<const char*> broken; bool next; const char* shows; float gain; const char* told; } cases[] {
        { 1, { "B" }, true, "C", 40.0f, "Could not read the preset \"B\": skipped" },
        { 3, { "B" }, false, "A", 20.0f, "Could not read the preset \"B\": skipped" },
        { 0, { "A", "B" }, true, "C", 40.0f, "Could not read the presets \"A\", \"B\": skipped" },
        { 1, { "B", "C" }, true, "A", 67.0f, "Could not read the presets \"B\", \"C\"" }, // nothing to step to
        { 1, { "Default" }, false, "A", 67.0f, "Could not read the preset \"Default\"" },
        { 2, { "C" }, true, "B", 67.0f, "Could not read the preset \"C\"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.next ? "next from " : "previous from ") + juce::String (c.loaded));
        // All four presets are written again, because the case before broke some of them.
        for (const auto& [name, presetGain] : { std::pair { "Default", 10.0f }, std::pair { "A", 20.0f },
                                                std::pair { "B", 30.0f }, std::pair { "C", 40.0f } })
            writePreset (name, presetGain);

        auto& p = openWithUnsavedChanges (c.loaded);
        auto& b = p.presetBar;
        for (const auto* name : c.broken)
            breakIt (name);
        const WhatTheUserHas before (p);

        // Pressed through the peer, as a real user would press it.
        click (c.next ? b.nextButton : b.previousButton);
        test_helpers::dispatchPendingMessages();

        EXPECT_EQ (b.presetCombo.getText(), c.shows);
        EXPECT_EQ (b.presetCombo.getItemText (b.presetCombo.getSelectedItemIndex()), c.shows);
        EXPECT_EQ (gain(), c.gain);
        EXPECT_EQ (toastShown(), c.told);

        // 67 is the unsaved gain, so it means nothing loaded; the user's state must then be
        // unchanged. Otherwise the stored name and index must follow the preset that is now shown.
        if (c.gain == 67.0f)
        {
            WhatTheUserHas (p).expectSameAs (before);
            EXPECT_EQ (b.presetLoaded, 0);
        }
        else
        {
            EXPECT_EQ (entry (Globals::pPresetName).toString(), c.shows);
            EXPECT_EQ ((int) entry (Globals::pPresetIndex), b.presetCombo.getSelectedItemIndex());
            EXPECT_EQ (b.presetLoaded, 1);
        }
    }
}
