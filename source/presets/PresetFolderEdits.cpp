/*
 * Applies XML edits to the presets listed in a folder, to all of them or only to the Default ones,
 * and builds the window-size and theme edits on top.
 */
#include "PresetFolderEdits.h"

#include "PresetFile.h"
#include "PresetManager.h"
#include "SettingsEntry.h"

#include "../shared/Globals.h"

namespace preset_folder_edits
{
    namespace
    {
        void editPresets (const juce::File& folder, bool onlyDefault, const std::function<void (juce::XmlElement&)>& edit)
        {
            // The lock is declared before the batch, so the batch's destructor commits while the
            // lock is still held (locals die in reverse order).
            const ScopedPresetFolderLock lock (folder);
            preset_file::RewriteBatch batch;

            for (const auto& file : PresetManager (folder).fillTheFileArray ({}))
                if (! onlyDefault || PresetManager::isDefaultPreset (file))
                    batch.rewrite (file, edit);
        }
    } // namespace

    void editDefaultPresets (const juce::File& folder, const std::function<void (juce::XmlElement&)>& edit)
    {
        editPresets (folder, true, edit);
    }

    void editEveryPreset (const juce::File& folder, const std::function<void (juce::XmlElement&)>& edit)
    {
        editPresets (folder, false, edit);
    }

    void setDefaultSize (const juce::File& folder, int widthPx, int heightPx)
    {
        editDefaultPresets (folder, [widthPx, heightPx] (juce::XmlElement& xml) {
            // update leaves entries a file lacks absent, whereas write below appends a missing
            // theme entry.
            settings_entry::update (xml, Globals::pEXTRATree, Globals::pWindowWidth, (double) widthPx);
            settings_entry::update (xml, Globals::pEXTRATree, Globals::pWindowHeight, (double) heightPx);
        });
    }

    void setGlobalThemOption (const juce::File& folder, const juce::String& option)
    {
        editEveryPreset (folder, [&option] (juce::XmlElement& xml) {
            settings_entry::write (xml, Globals::pEXTRATree, Globals::pThemeOpt, option);
        });
    }
} // namespace preset_folder_edits
