#pragma once

#include <juce_core/juce_core.h>

/** The preset folder pass: lists the preset files of one folder, puts the Default preset first,
    sorts the rest by name and writes each file's position and name into it. Each step takes the
    previous step's list and returns the new one; the folder's files are the only state. */
class PresetManager
{
public:
    explicit PresetManager (juce::File folderToUse) : folder (std::move (folderToUse)) {}

    juce::Array<juce::File> fillTheFileArray (juce::Array<juce::File> files) const;
    juce::Array<juce::File> pushTheDefaultToTop (juce::Array<juce::File> files) const;
    juce::Array<juce::File> sortThePresetsAlphabetically (juce::Array<juce::File> files) const;
    juce::Array<juce::File> parseAndChangeTheIndexNumOFPresets (juce::Array<juce::File> files) const;
    juce::Array<juce::File> setPresetNames (juce::Array<juce::File> files) const;

    /** All five steps, from an empty list. */
    juce::Array<juce::File> runFullPass() const;

private:
    juce::File folder;
};
