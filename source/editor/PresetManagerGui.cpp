/*
 * Runs the preset bar: a box listing the preset files in the presets folder, and save, save-as,
 * previous and next buttons. A chosen file's bytes are read and checked with
 * processor.acceptsState before anything changes, and loaded only when the bar is stepping or
 * comboLAF.popupShown is set. Saving decodes the processor's state, writes the preset name into
 * it, clears the modified mark and writes it under a folder lock. The bar remembers what the box
 * showed in shown, so it can put that back when a preset cannot be read. Two timers repaint the
 * red modified dot, and once restart the processor's red-dot timer.
 */
#include "PresetManagerGui.h"

#include "../presets/PresetFile.h"
#include "../presets/PresetManager.h"
#include "../presets/SettingsEntry.h"
#include "../presets/StateCodec.h"

#include <cmath>
#include <optional>

namespace
{
    // Attribute names of a settings entry; settings_entry::nameIn picks the spelling a given child
    // uses.
    const juce::Identifier idProperty { "id" }, valueProperty { "value" };

    // Live-tree form of the test: the tree name matches ignoring case, and the entry's id is the
    // preset name key.
    bool namesThePreset (const juce::ValueTree& child)
    {
        return child.getType().toString().equalsIgnoreCase (Globals::pEXTRATree)
            && settings_entry::idOf (child) == Globals::pPresetName;
    }

    // Same test for a state decoded to XML, so saving and the live tree agree on which entry holds
    // the name.
    bool namesThePreset (const juce::XmlElement& child)
    {
        return child.getTagName().equalsIgnoreCase (Globals::pEXTRATree)
            && settings_entry::idOf (child) == Globals::pPresetName;
    }

    /** The rule of the name entry, on a state as XML: the first matching entry takes the name;
        nothing happens without a settings entry written exactly as the tree name. */
    void writePresetName (juce::XmlElement& state, const juce::String& name)
    {
        if (state.getChildByName (Globals::pEXTRATree) == nullptr)
            return;

        for (auto* child : state.getChildIterator())
        {
            if (namesThePreset (*child))
            {
                // Both the id and the value are set, under the attribute names nameIn picks for
                // this child.
                child->setAttribute (settings_entry::nameIn (*child, idProperty), Globals::pPresetName);
                child->setAttribute (settings_entry::nameIn (*child, valueProperty), name);
                // Only the first matching entry is written; any later duplicates keep their old
                // value.
                return;
            }
        }
    }

    /** The preset name the live state holds, or nothing. */
    std::optional<juce::String> presetNameOf (const juce::ValueTree& state)
    {
        // The first matching child wins, as in writePresetName.
        for (const auto& child : state)
            if (namesThePreset (child))
                return child.getProperty (settings_entry::nameIn (child, valueProperty)).toString();

        return std::nullopt;
    }
} // namespace

PresetManagerGui::PresetManagerGui (PluginProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), defaultFolder (p.presetsFolder)
{
    // The default warning and confirmation use asynchronous alert windows; both are std::function
    // members, so each can be replaced.
    showWarning = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    };

    confirmReplace = [] (const juce::File& existing, std::function<void (bool)> reply)
    {
        // The reply gets true only for Replace: showOkCancelBox reports Cancel as 0.
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, juce::translate ("Replace Preset"),
                                            "\"" + existing.getFileName() + "\" " + juce::translate ("already exists. Do you want to replace it?"),
                                            juce::translate ("Replace"), juce::translate ("Cancel"), nullptr,
                                            juce::ModalCallbackFunction::create ([reply] (int result) { reply (result != 0); }));
    };

    // Each of the four looks releases its button on its own after buttonReleaseMs.
    for (auto* look : { &saveLAF, &saveAsLAF, &previousLAF, &nextLAF })
        look->autoReleaseMs = buttonReleaseMs;

    for (auto [button, look] : { std::pair { &saveButton, &saveLAF }, std::pair { &saveAsButton, &saveAsLAF },
                                 std::pair { &previousButton, &previousLAF }, std::pair { &nextButton, &nextLAF } })
    {
        button->setLookAndFeel (look);
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    // The combo both rebuilds its popup actions (onChange) and calls comboBoxChanged (listener) on
    // each change.
    presetCombo.onChange = [this] { presetMenuChanged(); };
    presetCombo.setLookAndFeel (&comboLAF);
    presetCombo.addListener (this);
    comboLAF.setColour (juce::ComboBox::backgroundColourId, juce::Colours::green);
    comboLAF.setColour (juce::ComboBox::arrowColourId, juce::Colours::black);
    presetCombo.setTextWhenNothingSelected ("\t  Default");
    presetCombo.setJustificationType (juce::Justification::left);
    addAndMakeVisible (presetCombo);

    // The list is filled before the timers start, so the first repaint already has entries to
    // read.
    scanPresets();

    startTimer (redDotRepaintTimer, redDotRepaintMs);
    startTimer (redDotRestartTimer, redDotRestartMs);
}

PresetManagerGui::~PresetManagerGui()
{
    // The combo drops comboLAF here, so it holds no pointer to the look once the bar is destroyed.
    presetCombo.setLookAndFeel (nullptr);
    processor.stopRedDotTimer();
    // The chooser is dropped before the timers stop; a result arriving later meets a null
    // SafePointer and is ignored.
    fileChooser.reset();

    for (auto id : { redDotRepaintTimer, redDotRestartTimer })
        stopTimer (id);
}

//==============================================================================
juce::var PresetManagerGui::entry (const juce::String& key) const
{
    // Every entry of the bar lives in the processor's state under the pEXTRATree tree.
    return processor.getEXTRAState (key, Globals::pEXTRATree);
}

void PresetManagerGui::setEntry (const juce::var& value, const juce::String& key)
{
    processor.setEXTRAState (value, key, Globals::pEXTRATree);
}

void PresetManagerGui::clearRedDot()
{
    // Entry 0 hides the dot painted in paintOverChildren, and presetModified is reset with it.
    setEntry (0, Globals::pRedDotState);
    processor.presetModified = false;
}

void PresetManagerGui::setPresetNameIntoParameters (juce::String name)
{
    auto& state = processor.apvts.state;
    // The rule of writePresetName applied to the live tree, through the undo manager so the rename
    // can be undone.
    if (! state.getChildWithName (Globals::pEXTRATree).isValid())
        return;

    for (auto child : state)
    {
        if (namesThePreset (child))
        {
            child.setProperty (settings_entry::nameIn (child, idProperty), Globals::pPresetName, &processor.undoManager);
            child.setProperty (settings_entry::nameIn (child, valueProperty), name, &processor.undoManager);
            return;
        }
    }
}

//==============================================================================
void PresetManagerGui::scanPresets()
{
    repaint();

    // Item IDs are index + 1 because a ComboBox reserves ID 0 for "nothing selected".
    const auto list = PresetManager (processor.presetsFolder).runFullPass();

    presetCombo.clear();
    for (int i = 0; i < list.size(); ++i)
        presetCombo.addItem (PresetManager::presetNameOf (list.getReference (i)), i + 1);

    // presetList keeps the same order as the items, so list index i is item ID i + 1 throughout
    // the bar.
    presetList = list;

    const auto index = (int) entry (Globals::pPresetIndex);
    // A stored index outside the list, such as 5 with three presets, gives an empty File, and
    // getItemId returns 0, which selects nothing.
    const auto current = juce::isPositiveAndBelow (index, list.size()) ? list[index] : juce::File();
    presetCombo.setText (PresetManager::presetNameOf (current), juce::sendNotificationAsync);
    presetCombo.setSelectedId (presetCombo.getItemId (index), juce::sendNotificationAsync);
    // Whatever the box now shows becomes the state that putBackShown restores.
    keepShown();
}

void PresetManagerGui::presetMenuChanged()
{
    // Picking the already selected item sends no change notification, so that item gets an action
    // that runs comboBoxChanged itself; the others keep the box's own handling.
    const auto selectedId = presetCombo.getSelectedId();
    juce::Component::SafePointer<PresetManagerGui> bar (this);

    for (juce::PopupMenu::MenuItemIterator items (*presetCombo.getRootMenu()); items.next();)
    {
        auto& item = items.getItem();
        if (item.itemID == selectedId)
            item.action = [bar] { if (bar != nullptr) bar->comboBoxChanged (&bar->presetCombo); };
        else
            item.action = nullptr;
    }
}

void PresetManagerGui::comboBoxChanged (juce::ComboBox*)
{
    // The preset is the file behind the chosen item, not whatever sits at that position now.
    const auto selected = presetCombo.getSelectedItemIndex();
    if (juce::isPositiveAndBelow (selected, presetList.size()))
    {
        if (const auto bytes = readPreset (selected))
        {
            choose (selected, *bytes);
        }
        else if (presetCombo.getSelectedId() != shown.itemId || comboLAF.popupShown != 0)
        {
            // Another preset chosen, or one to load: the list goes back to what it showed and nothing
            // else changes. The list's own notification for what it shows loads nothing and says nothing.
            const auto name = presetCombo.getItemText (selected);
            putBackShown();
            tellUnreadable ({ name }, false);
        }
    }

    // After a load this records the new choice; after a refusal it records the restored one.
    keepShown();
    repaint();
}

std::optional<juce::MemoryBlock> PresetManagerGui::readPreset (int index) const
{
    juce::MemoryBlock bytes;
    // A file that cannot be read, or bytes the processor would refuse, give nothing, so a bad
    // preset never reaches loadState.
    if (preset_file::readBytes (presetList[index], bytes) && processor.acceptsState (bytes.getData(), bytes.getSize()))
        return bytes;

    return std::nullopt;
}

void PresetManagerGui::choose (int index, const juce::MemoryBlock& bytes)
{
    // The index is stored even when nothing is loaded, such as after a quiet reselection by
    // scanPresets.
    setEntry (index, Globals::pPresetIndex);

    // popupShown is set to 1 by step; while it is 0 a choice only records the index.
    if (comboLAF.popupShown != 0)
        loadState (bytes);

    // The name shown comes from the state just loaded, so it can differ from the file name; a
    // stored "false", in any case, is not shown.
    if (const auto name = presetNameOf (processor.apvts.state); name && ! name->equalsIgnoreCase ("false"))
        presetCombo.setText (*name, juce::sendNotificationAsync);
}

void PresetManagerGui::keepShown()
{
    shown = { presetCombo.getSelectedId(), presetCombo.getText() };
}

void PresetManagerGui::putBackShown()
{
    // Quiet, so putting the old item back cannot trigger another load or message.
    presetCombo.setSelectedId (shown.itemId, juce::dontSendNotification);
    // With ID 0 no item carries the text, such as a typed or placeholder name, so the text is
    // restored directly.
    if (shown.itemId == 0)
        presetCombo.setText (shown.text, juce::dontSendNotification);
}

void PresetManagerGui::tellUnreadable (const juce::StringArray& names, bool skipped)
{
    juce::StringArray quoted;
    for (const auto& name : names)
        quoted.add (name.quoted());

    // For example, names {"A","B"} with skipped give: Could not read the presets "A", "B":
    // skipped.
    auto message = juce::translate (names.size() == 1 ? "Could not read the preset" : "Could not read the presets")
                 + " " + quoted.joinIntoString (", ");
    if (skipped)
        message << ": " << juce::translate ("skipped");

    if (showMessage)
        showMessage (message);
}

void PresetManagerGui::loadState (const juce::MemoryBlock& bytes)
{
    // The analyser panel stays as it is across a load; a stored value that is no number counts as none.
    const auto storedPanel = (float) (double) entry (Globals::pShowPlotterBtn);
    // The stored value is cast through double; NaN or infinity falls back to 0.
    const auto analyserPanelEntry = std::isfinite (storedPanel) ? storedPanel : 0.0f;

    // No block runs while the state is replaced and the chain prepared again.
    processor.suspendProcessing (true);

    // The chain is bypassed and the version entry zeroed before the new state arrives.
    processor.mainChain.setField (SubProcessor::bypass, 1.0f);
    setEntry (0, Globals::pVersion);
    processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
    // Written after setStateInformation, which replaces the entries, so the panel keeps the value
    // it had before the load.
    setEntry ((double) analyserPanelEntry, Globals::pShowPlotterBtn);
    // A freshly loaded preset counts as unmodified, so the red dot goes.
    clearRedDot();
    presetLoaded = 1;
    processor.prepareToPlayAgain(); // at the host's latest rate and block size, even if it prepares meanwhile

    processor.suspendProcessing (false);
}

//==============================================================================
bool PresetManagerGui::writeStateTo (const juce::File& file, const juce::String& name)
{
    juce::MemoryBlock current;
    processor.getStateInformation (current);

    auto xml = state_codec::decode (current.getData(), current.getSize());
    // State bytes that do not decode count as a failed save, and no file is touched.
    if (xml == nullptr)
        return false;

    // The file gets the state as it will be once saved: named, and not marked as modified.
    writePresetName (*xml, name);
    settings_entry::write (*xml, Globals::pEXTRATree, Globals::pRedDotState, 0);

    // The lock on the target's folder covers the write.
    const ScopedPresetFolderLock lock (file.getParentDirectory());
    // writeIfChanged counts an unchanged file as success; only a failed write returns false.
    return preset_file::writeIfChanged (file, state_codec::encode (*xml)) != preset_file::WriteResult::failed;
}

void PresetManagerGui::warnSaveFailed (const juce::File& file)
{
    // Which file, or which folder could not be made: the user can only mend what is named.
    const auto folder = file.getParentDirectory();
    // For example, with the folder gone the detail names the folder that could not be created, not
    // the preset file.
    const auto detail = folder.isDirectory() ? file.getFullPathName()
                                             : juce::translate ("The folder could not be created:") + "\n" + folder.getFullPathName();

    if (showWarning)
        showWarning (juce::translate ("Error whilst saving"), juce::translate ("Couldn't write to the specified file!") + "\n\n" + detail);
}

void PresetManagerGui::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
    {
        // Saves over the preset the list shows as selected; with none selected it asks for a name.
        const auto selected = presetCombo.getSelectedItemIndex();
        // getSelectedItemIndex is -1 when nothing is selected, which falls through to the save-as
        // dialog.
        if (! juce::isPositiveAndBelow (selected, presetList.size()))
        {
            askUserToSavePreset ({});
            return;
        }

        const auto target = presetList[selected];
        const auto name = presetCombo.getItemText (selected);

        // A file deleted since the last scan gives a warning rather than a new file at that path.
        if (! target.existsAsFile() || ! writeStateTo (target, name))
        {
            warnSaveFailed (target);
            return;
        }

        // The live tree takes the same name and cleared mark the file got, so state and file
        // match.
        setPresetNameIntoParameters (name);
        clearRedDot();
        repaint();
        presetLoaded = 1;
    }
    else if (button == &saveAsButton)
    {
        repaint();
        askUserToSavePreset ({});
    }
    else if (button == &previousButton)
    {
        step (-1);
    }
    else if (button == &nextButton)
    {
        step (1);
    }
}

void PresetManagerGui::step (int direction)
{
    // This makes choose load each preset the loop reaches.
    comboLAF.popupShown = 1;

    // Presets that cannot be read are stepped over, so that one never stops the way through the
    // list; the list shows only what was loaded.
    juce::StringArray unreadable;
    // Starting from ID 0 (nothing selected), next begins at item 1 and previous ends at once. For
    // example, with five items, item 2 shown and item 3 unreadable, next loads item 4 and reports
    // item 3 as skipped.
    for (auto itemId = presetCombo.getSelectedId() + direction; itemId >= 1 && itemId <= presetCombo.getNumItems(); itemId += direction)
    {
        const auto index = presetCombo.indexOfItemId (itemId);
        if (const auto bytes = readPreset (index))
        {
            // Selected quietly and loaded once here, so the box's own notification does not load it again.
            presetCombo.setSelectedId (itemId, juce::dontSendNotification);
            // The quiet selection does not fire onChange, so the popup actions are rebuilt here
            // for the new item.
            presetMenuChanged();
            choose (index, *bytes);
            keepShown();
            repaint();

            if (! unreadable.isEmpty())
                tellUnreadable (unreadable, true);
            return;
        }

        unreadable.add (presetCombo.getItemText (index));
    }

    // The end of the list was reached with nothing readable: the selection stays, and the message
    // omits "skipped".
    if (! unreadable.isEmpty())
        tellUnreadable (unreadable, false);
}

juce::File PresetManagerGui::saveDialogFolder() const
{
    // Climbs to the nearest folder that exists; for example, a missing /a/b/c with /a present
    // gives /a. The loop ends at the root, whose parent is itself.
    auto folder = defaultFolder;

    while (! folder.isDirectory() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();

    return folder;
}

void PresetManagerGui::askUserToSavePreset (const juce::String& suffix)
{
    // A folder that exists opens with an empty name; a missing one would be offered as the name.
    defaultFolder.createDirectory();

    // The chooser is a member because launchAsync needs it to outlive this call; the filter adds
    // suffix after the preset extension.
    fileChooser = std::make_unique<juce::FileChooser> (juce::translate ("Save Current Preset"), saveDialogFolder(),
                                                       "*" + Globals::PresetExtention + suffix, useNativeSaveDialog);

    // No overwrite warning from the dialog: it would judge the name before the extension is
    // appended, so saveAs asks instead.
    juce::Component::SafePointer<PresetManagerGui> bar (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [bar] (const juce::FileChooser& chooser)
                              {
                                  if (bar != nullptr)
                                      bar->saveAs (chooser.getResult());
                              });
}

void PresetManagerGui::saveAs (juce::File chosen)
{
    // An empty path means the dialog was cancelled.
    if (chosen.getFullPathName().isEmpty())
        return;

    if (! chosen.getFileName().endsWith (Globals::PresetExtention))
        chosen = chosen.getSiblingFile (chosen.getFileName() + Globals::PresetExtention);

    // The folder pass deletes hidden files, and a preset needs a name.
    const auto name = PresetManager::presetNameOf (chosen);
    if (name.trim().isEmpty() || chosen.getFileName().startsWithChar ('.'))
    {
        if (showWarning)
            showWarning (juce::translate ("Error whilst saving"),
                         juce::translate ("A preset name must not be empty or start with a dot."));
        return;
    }

    // The presets folder is made only when the preset is saved into it.
    if (chosen.getParentDirectory() == processor.presetsFolder)
        processor.presetsFolder.createDirectory();

    // A link counts as there: writing follows it to what it replaces.
    if (! chosen.exists() && ! chosen.isSymbolicLink())
    {
        writeChosenPreset (chosen, name);
        return;
    }

    // Replacing needs confirmReplace; without it, an existing file is left alone. The name and
    // path are captured by value for the asynchronous reply.
    juce::Component::SafePointer<PresetManagerGui> bar (this);
    if (confirmReplace)
        confirmReplace (chosen, [bar, chosen, name] (bool replace)
                        {
                            if (replace && bar != nullptr)
                                bar->writeChosenPreset (chosen, name);
                        });
}

void PresetManagerGui::writeChosenPreset (const juce::File& chosen, const juce::String& name)
{
    if (! writeStateTo (chosen, name))
    {
        warnSaveFailed (chosen);
        return;
    }

    setPresetNameIntoParameters (name);
    clearRedDot();

    // Saved elsewhere: the file is written, but the list only holds the presets folder.
    if (chosen.getParentDirectory() != processor.presetsFolder)
        return;

    // The new file joins the list only after a rescan; it is then found by file name.
    scanPresets();

    for (int i = 0; i < presetList.size(); ++i)
    {
        if (presetList.getReference (i).getFileName() == chosen.getFileName())
        {
            juce::MemoryBlock bytes;
            if (preset_file::readBytes (presetList.getReference (i), bytes))
                processor.setStateInformation (bytes.getData(), (int) bytes.getSize());

            setEntry (i, Globals::pPresetIndex);
            processor.HostDirtyFlag = true;
            // The notification is asynchronous, so comboBoxChanged runs after keepShown has
            // recorded the new item.
            presetCombo.setSelectedId (i + 1, juce::sendNotificationAsync);
            keepShown();
            clearRedDot();
            return;
        }
    }
}

//==============================================================================
void PresetManagerGui::timerCallback (int timerID)
{
    if (timerID == redDotRepaintTimer)
    {
        // Only the top-left corner where the dot sits is repainted, clipped to the bar. For
        // example, a save-as button 80 by 24 gives a 20 by 8 region.
        const auto w = juce::jmin (getWidth(), (int) ((float) saveAsButton.getWidth() * 0.25f));
        const auto h = juce::jmin (getHeight(), (int) ((float) saveAsButton.getHeight() / 3.0f));
        if (w > 0 && h > 0)
            repaint (0, 0, w, h);
    }
    else if (timerID == redDotRestartTimer)
    {
        clearRedDot();
        // A one-shot: it clears the dot once, then hands the timing to the processor.
        stopTimer (redDotRestartTimer);
        processor.startRedDotTimer();
    }
}

void PresetManagerGui::paintOverChildren (juce::Graphics& g)
{
    g.setColour (juce::Colours::red);
    if ((bool) entry (Globals::pRedDotState))
    {
        // The dot sits at the top-left of the bar; its diameter is a fiftieth of the bar's width,
        // so 18 pixels for a bar 900 wide.
        const auto d = (float) getWidth() / 50.0f;
        g.fillEllipse (0.0f, 0.0f, d, d);
    }
}

void PresetManagerGui::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Both lambdas map design units to pixels. For example, a bar twice designSize wide doubles
    // every x and width.
    const auto across = [&] (float x) { return (int) (x * w / designSize.x); };
    const auto down = [&] (float y) { return (int) (y * h / designSize.y); };

    const auto place = [&] (juce::ToggleButton& button, LAFs::ButtonLAF& look, float x, float width)
    {
        // Each button fills the bar's height from the top; its look then matches the bounds it
        // got.
        button.setBounds (across (x), down (0.0f), across (width), down (designSize.y));
        look.fitTo (button);
    };

    place (saveButton, saveLAF, 0.0f, 28.0f);
    place (previousButton, previousLAF, 29.5f, 11.0f);

    const auto comboWidth = across (130.0f), comboHeight = down (designSize.y);
    // The combo is 130 design units wide and as tall as the bar, centred in the bar.
    presetCombo.setBounds ((int) (w * 0.5f) - comboWidth / 2, (int) (h * 0.5f) - comboHeight / 2, comboWidth, comboHeight);

    place (nextButton, nextLAF, (artworkSize.x - 80.0f) / 2.0f, 11.0f);
    place (saveAsButton, saveAsLAF, (artworkSize.x - 56.0f) / 2.0f, 28.0f);
}
