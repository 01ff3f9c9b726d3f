#include "PresetManager.h"

#include "../processor/Globals.h"

namespace
{
    bool isDefaultPreset (const juce::File& file)
    {
        return file.getFileName().equalsIgnoreCase ("Default" + Globals::PresetExtention);
    }
} // namespace

juce::Array<juce::File> PresetManager::fillTheFileArray (juce::Array<juce::File> files) const
{
    if (folder.isDirectory())
        files.addArray (folder.findChildFiles (juce::File::findFiles, false, "*" + Globals::PresetExtention,
                                               juce::File::FollowSymlinks::yes));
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

    for (int pass = 0; pass < n - 2; ++pass)
        for (int j = 2; j < n; ++j)
            if (files.getReference (j - 1).getFileNameWithoutExtension()
                    .compareIgnoreCase (files.getReference (j).getFileNameWithoutExtension()) >= 0)
                files.swap (j - 1, j);

    return files;
}

// The two rewriting steps keep the files as they are until the preset file writer lands.
juce::Array<juce::File> PresetManager::parseAndChangeTheIndexNumOFPresets (juce::Array<juce::File> files) const
{
    return files;
}

juce::Array<juce::File> PresetManager::setPresetNames (juce::Array<juce::File> files) const
{
    return files;
}

juce::Array<juce::File> PresetManager::runFullPass() const
{
    auto files = fillTheFileArray ({});
    files = pushTheDefaultToTop (std::move (files));
    files = sortThePresetsAlphabetically (std::move (files));
    files = parseAndChangeTheIndexNumOFPresets (std::move (files));
    return setPresetNames (std::move (files));
}
