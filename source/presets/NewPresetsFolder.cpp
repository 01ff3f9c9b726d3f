/*
 * Makes a presets folder in two stages: build fills a hidden sibling, named from the folder, with
 * a synced Default preset, then publish renames it into place without replacing anything there.
 * findUnfinished spots such siblings left by an interrupted start, and removeUnfinished deletes
 * them only while they hold nothing but the Default preset.
 */
#include "NewPresetsFolder.h"

#include "../platform/FileAccess.h"
#include "PresetFile.h"
#include "PresetManager.h"

namespace new_presets_folder
{
    namespace
    {
        /** Hidden, and named after the folder so that two folders of one parent never take each
            other's. */
        juce::String unfinishedPrefixFor (const juce::File& folder) { return "." + folder.getFileName(); }
    } // namespace

    bool create (const juce::File& folder, const std::function<juce::MemoryBlock()>& makeDefaultState)
    {
        // Whatever already stands at the place is kept, even a plain file; the result only reports
        // whether it is a folder.
        if (folder.exists())
            return folder.isDirectory();

        // The default state is computed only when a folder actually has to be made.
        const auto built = build (folder, makeDefaultState());
        return built != juce::File() && publish (built, folder);
    }

    juce::File build (const juce::File& folder, const juce::MemoryBlock& defaultState)
    {
        const auto parent = folder.getParentDirectory();

        if (defaultState.isEmpty() || ! platform::createFolderWithParents (parent))
            return {};

        const auto built = preset_file::createUnderTemporaryName (parent, unfinishedPrefixFor (folder), platform::createFolder);

        if (built == juce::File())
            return {};

        // The preset is written and the temporary folder synced before it is returned, so publish
        // never renames in a folder whose Default preset is not yet on the disk.
        if (platform::createFile (built.getChildFile (PresetManager::defaultPresetFileName()), defaultState.getData(), defaultState.getSize(),
                                  std::nullopt) == platform::CreateResult::created
            && platform::syncFile (built))
            return built;

        removeUnfinished (built);
        return {};
    }

    bool publish (const juce::File& built, const juce::File& folder)
    {
        if (platform::renameWithoutReplacing (built, folder) == platform::RenameResult::renamed)
        {
            // Syncing the parent makes the rename itself durable.
            platform::syncFile (folder.getParentDirectory());
            return true;
        }

        removeUnfinished (built);
        // A lost rename still succeeds when another folder now stands at the place.
        return folder.isDirectory();
    }

    juce::Array<juce::File> findUnfinished (const juce::File& folder)
    {
        const auto prefix = unfinishedPrefixFor (folder);
        juce::Array<juce::File> unfinished;

        for (const auto& candidate : folder.getParentDirectory().findChildFiles (juce::File::findDirectories, false, "*",
                                                                                  juce::File::FollowSymlinks::no))
            if (preset_file::temporaryPrefixOf (candidate.getFileName()) == prefix)
                unfinished.add (candidate);

        return unfinished;
    }

    bool removeUnfinished (const juce::File& unfinished)
    {
        return platform::removeFolderHoldingOnly (unfinished, { PresetManager::defaultPresetFileName() });
    }
} // namespace new_presets_folder
