#include "PresetManager.h"

#include "PresetFile.h"

#include "../processor/Globals.h"

namespace
{
    constexpr int folderLockTimeoutMs = 3000;

    juce::CriticalSection& processFolderMutex()
    {
        static juce::CriticalSection mutex;
        return mutex;
    }

    juce::InterProcessLock& interProcessFolderLock()
    {
        // Per user: the lock file lives in a shared temporary folder.
        static juce::InterProcessLock lock ("k715calvara-presets-"
                                            + juce::String::toHexString (juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                                                             .getFullPathName()
                                                                             .hashCode64()));
        return lock;
    }

    bool isDefaultPreset (const juce::File& file)
    {
        return file.getFileName().equalsIgnoreCase ("Default" + Globals::PresetExtention);
    }

    juce::Array<juce::File> listPresetFiles (const juce::File& folder)
    {
        if (! folder.isDirectory())
            return {};

        return folder.findChildFiles (juce::File::findFiles, false, "*" + Globals::PresetExtention,
                                      juce::File::FollowSymlinks::yes);
    }

    bool isEntry (const juce::XmlElement& element, const juce::String& key)
    {
        return element.getTagName().equalsIgnoreCase (Globals::pEXTRATree)
            && element.getStringAttribute ("id").equalsIgnoreCase (key);
    }
} // namespace

//==============================================================================
ScopedPresetFolderLock::ScopedPresetFolderLock()
{
    processFolderMutex().enter();
    interProcessFolderLock().enter (folderLockTimeoutMs); // after a time-out the pass goes on unlocked
}

ScopedPresetFolderLock::~ScopedPresetFolderLock()
{
    interProcessFolderLock().exit();
    processFolderMutex().exit();
}

//==============================================================================
juce::Array<juce::File> PresetManager::fillTheFileArray (juce::Array<juce::File> files) const
{
    const ScopedPresetFolderLock lock;

    for (const auto& file : listPresetFiles (folder))
        if (file.getFileName().startsWithChar ('.'))
            file.deleteFile();

    files.addArray (listPresetFiles (folder));
    return files;
}

juce::Array<juce::File> PresetManager::pushTheDefaultToTop (juce::Array<juce::File> files) const
{
    for (int i = 0; i < files.size(); ++i)
    {
        if (isDefaultPreset (files.getReference (i)))
        {
            files.swap (0, i);
            break;
        }
    }

    return files;
}

juce::Array<juce::File> PresetManager::sortThePresetsAlphabetically (juce::Array<juce::File> files) const
{
    const auto n = files.size();

    // n - 2 exchange passes over positions 1 .. n - 1; equal names swap at every comparison.
    for (int pass = 0; pass < n - 2; ++pass)
        for (int j = 2; j < n; ++j)
            if (files.getReference (j - 1).getFileNameWithoutExtension()
                    .compareIgnoreCase (files.getReference (j).getFileNameWithoutExtension()) >= 0)
                files.swap (j - 1, j);

    return files;
}

juce::Array<juce::File> PresetManager::parseAndChangeTheIndexNumOFPresets (juce::Array<juce::File> files) const
{
    const ScopedPresetFolderLock lock;

    for (int i = 0; i < files.size(); ++i)
    {
        preset_file::rewrite (files.getReference (i), [i] (juce::XmlElement& xml) {
            for (auto* child : xml.getChildIterator())
                if (isEntry (*child, Globals::pPresetIndex))
                    child->setAttribute ("value", (double) (float) i);
        });
    }

    return files;
}

juce::Array<juce::File> PresetManager::setPresetNames (juce::Array<juce::File> files) const
{
    const ScopedPresetFolderLock lock;

    for (const auto& file : files)
    {
        const auto name = presetNameOf (file);

        preset_file::rewrite (file, [&name] (juce::XmlElement& xml) {
            auto matched = false;

            for (auto* child : xml.getChildIterator())
            {
                if (isEntry (*child, Globals::pPresetName))
                {
                    child->setAttribute ("value", name);
                    matched = true;
                }
            }

            if (! matched)
            {
                auto* entry = xml.createNewChildElement (Globals::pEXTRATree);
                entry->setAttribute ("id", Globals::pPresetName);
                entry->setAttribute ("value", name);
            }
        });
    }

    return files;
}

juce::Array<juce::File> PresetManager::listSorted() const
{
    const ScopedPresetFolderLock lock;
    return sortThePresetsAlphabetically (pushTheDefaultToTop (fillTheFileArray ({})));
}

juce::Array<juce::File> PresetManager::runFullPass() const
{
    const ScopedPresetFolderLock lock;
    return setPresetNames (parseAndChangeTheIndexNumOFPresets (listSorted()));
}

juce::String PresetManager::presetNameOf (const juce::File& file)
{
    return file.getFileName().dropLastCharacters (Globals::NumOfCharsToDrop);
}
