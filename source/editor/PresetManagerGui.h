#pragma once

#include "../processor/PluginProcessor.h"
#include "../widgets/ButtonLAF.h"
#include "../widgets/ComboBoxLAF.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

/** The preset bar of the main panel: save, previous, the preset list, next and save as, with a
    red marker in its corner while the settings differ from the last loaded or saved preset.

    Loads replace the processor's state while processing is suspended. Saves write the state with
    the preset's name into the file the user chose (the bar's own list entry, or the save dialog's
    file), through the presets folder's lock and an atomic replace; a save that cannot write says
    so and changes nothing. Choosing a preset only loads it once the list's popup has been seen or
    previous/next used, so opening the editor never replaces unsaved settings. A preset that cannot
    be read (gone, unreadable, too large, not a state of ours) changes nothing: the list goes back to
    what it showed and the user is told; previous and next step over it.

    Note: message thread only. */
class PresetManagerGui : public juce::AudioProcessorEditor,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener,
                         public juce::MultiTimer
{
public:
    enum TimerIds
    {
        redDotRepaintTimer = 0, // 1000 ms, repaints the marker's corner
        redDotRestartTimer = 2  // 1000 ms: clears the marker, then restarts the processor's marker timer
    };

    static constexpr int redDotRepaintMs = 1000;
    static constexpr int redDotRestartMs = 1000;
    static constexpr int buttonReleaseMs = 100;

    explicit PresetManagerGui (PluginProcessor& processor);
    ~PresetManagerGui() override;

    /** Lists the presets folder (running the folder pass), fills the list and selects the preset
        of the stored index. */
    void scanPresets();
    /** Writes name into the live state's preset-name entry. */
    void setPresetNameIntoParameters (juce::String name);
    /** Writes 0 into the modified-marker entry and clears the processor's modified flag. */
    void clearRedDot();
    /** Opens the save dialog in the presets folder (created when missing), with an empty name. */
    void askUserToSavePreset (const juce::String& suffix);
    /** Saves the current state into the file the save dialog gave (empty: cancelled), with the
        preset extension appended when it lacks it; an existing file is replaced only once the user
        agrees. */
    void saveAs (juce::File chosen);
    /** Where the save dialog starts: the presets folder, or the nearest folder above it that
        exists when it cannot be created. */
    juce::File saveDialogFolder() const;
    /** Gives the selected list item the action that reloads it when picked again. */
    void presetMenuChanged();

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void timerCallback (int timerID) override;

    //==============================================================================
    juce::ComboBox presetCombo;
    /** Set to 1 after every save and full load; read and cleared by the editor window's paint. */
    int presetLoaded = 0;
    LAFs::ButtonLAF saveLAF { LAFs::ButtonLAF::SavePreset, false, true };
    LAFs::ButtonLAF saveAsLAF { LAFs::ButtonLAF::SavePresetAs, true, true };
    LAFs::ButtonLAF previousLAF { LAFs::ButtonLAF::PreviousPreset, true, true };
    LAFs::ButtonLAF nextLAF { LAFs::ButtonLAF::NextPreset, true, true };
    PluginProcessor& processor;
    juce::ToggleButton saveButton, saveAsButton, previousButton, nextButton;
    ComboBoxLAF comboLAF;
    juce::File defaultFolder;
    juce::Array<juce::File> presetList;
    std::unique_ptr<juce::FileChooser> fileChooser;
    /** The operating system's save dialog, except on Linux: there JUCE hands the desktop's dialog a
        folder as the file's name and changes the host's working folder, so its own dialog serves. */
   #if JUCE_LINUX
    static constexpr bool useNativeSaveDialog = false;
   #else
    static constexpr bool useNativeSaveDialog = true;
   #endif
    const juce::Point<float> designSize { 216.0f, 19.0f };
    const juce::Point<float> artworkSize { 432.0f, 38.0f };

    /** How a failed save is told to the user: an asynchronous warning box. */
    std::function<void (const juce::String& title, const juce::String& message)> showWarning;
    /** How a save as asks before it replaces an existing file: an asynchronous question whose
        answer (true: replace) goes to reply, which may be called after the bar is gone. */
    std::function<void (const juce::File& existing, std::function<void (bool replace)> reply)> confirmReplace;
    /** How a preset that could not be read is told to the user in passing (the main panel's toast);
        nothing is shown without it. */
    std::function<void (const juce::String& message)> showMessage;

private:
    /** What the list showed when the bar last settled it; a choice that loads nothing goes back to it. */
    struct Shown
    {
        int itemId = 0;
        juce::String text;
    };

    juce::var entry (const juce::String& key) const;
    void setEntry (const juce::var& value, const juce::String& key);
    /** The bytes of the preset at index of the list, when they hold a state the processor takes. */
    std::optional<juce::MemoryBlock> readPreset (int index) const;
    /** Stores the index of the preset read, loads it unless loads are still held back, and shows its name. */
    void choose (int index, const juce::MemoryBlock& bytes);
    /** Replaces the live state with a preset's bytes while no block is processed, keeping the
        analyser-panel entry, and prepares the processor again. */
    void loadState (const juce::MemoryBlock& bytes);
    /** Loads the next preset that can be read in direction (1 or -1) from the selected one. */
    void step (int direction);
    void keepShown();
    /** Puts the list back to what it showed, without a notification, so nothing loads. */
    void putBackShown();
    void tellUnreadable (const juce::StringArray& names, bool skipped);
    /** Writes the current state, named name and with the marker cleared, into file; false when
        nothing could be written. */
    bool writeStateTo (const juce::File& file, const juce::String& name);
    void warnSaveFailed (const juce::File& file);
    /** The second half of a save as, once the file may be written. */
    void writeChosenPreset (const juce::File& chosen, const juce::String& name);

    Shown shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerGui)
};
