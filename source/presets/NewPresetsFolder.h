#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The steps of making a presets folder that never exists without its Default preset: the folder
    is built complete under a temporary name beside its place, then renamed into that place in one
    step. A start cut short at any step leaves either no presets folder (and at most an unfinished
    one, which a later start removes) or the complete one. The caller holds the folder's lock, or
    has waited it out: starts racing unlocked end with one of their folders in place. */
namespace new_presets_folder
{
    /** Makes folder with a Default preset of makeDefaultState's state (build, then publish) when
        nothing is at its place. True when folder is a folder afterwards. */
    bool create (const juce::File& folder, const std::function<juce::MemoryBlock()>& makeDefaultState);

    /** A folder beside folder, under a temporary name, holding a Default preset of defaultState,
        all of it on the disk; juce::File() when it cannot be made (then nothing is left). */
    juce::File build (const juce::File& folder, const juce::MemoryBlock& defaultState);

    /** Renames built into folder's place unless something is there already: then built is removed
        and what is there is kept (another instance's folder, or the user's). True when folder is a
        folder afterwards. */
    bool publish (const juce::File& built, const juce::File& folder);

    /** The folders that build made for folder and publish has not renamed: outside a start, what a
        start cut short left behind. */
    juce::Array<juce::File> findUnfinished (const juce::File& folder);

    /** Removes a folder that build made, unless it holds anything build does not write. */
    bool removeUnfinished (const juce::File& unfinished);
} // namespace new_presets_folder
