#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Edits that the settings menu makes to the preset files of a folder. Each file is edited on its
    own content, in its own text (all else it holds stays byte for byte), and written only when its
    bytes change, through a preset_file::RewriteBatch, under the folder's lock; a file that does not
    decode or belongs to another product is left as it is. */
namespace preset_folder_edits
{
    /** Lets edit change the XML of every Default preset of folder (a case-sensitive file system
        may hold several, such as "Default" and "DEFAULT"). */
    void editDefaultPresets (const juce::File& folder, const std::function<void (juce::XmlElement&)>& edit);

    /** Lets edit change the XML of every preset file of folder. */
    void editEveryPreset (const juce::File& folder, const std::function<void (juce::XmlElement&)>& edit);

    /** Writes the window size into the width and height entries of every Default preset of folder
        (as doubles: 911 becomes "911.0"); entries a file lacks are not created. */
    void setDefaultSize (const juce::File& folder, int widthPx, int heightPx);

    /** Writes option ("bright", "dark" or "preset") into the global theme entry of every preset
        file of folder, appending the entry to files that have none. */
    void setGlobalThemOption (const juce::File& folder, const juce::String& option);
} // namespace preset_folder_edits
