#pragma once

#include "PresetFile.h"

#include <juce_core/juce_core.h>

#include <functional>

/** The preset folder pass: lists the preset files of one folder, puts the Default preset first,
    sorts the rest by name and writes each file's position and name into it. Each step takes the
    previous step's list and returns the new one; the folder's files are the only state.

    Every step holds the presets-folder lock, so two instances (or two processes) never interleave
    a pass with another pass or a preset write. */
class PresetManager
{
public:
    explicit PresetManager (juce::File folderToUse) : folder (std::move (folderToUse)) {}

    /** files followed by the folder's preset files in listing order; hidden ones are deleted first,
        and so are temporaries left by interrupted writes, when no other process holds the folder. */
    juce::Array<juce::File> fillTheFileArray (juce::Array<juce::File> files) const;
    /** The first Default preset exchanged into position 0. */
    juce::Array<juce::File> pushTheDefaultToTop (juce::Array<juce::File> files) const;
    /** Positions 1 to n - 1 sorted by name ignoring case; position 0 never moves. Names equal
        ignoring case end in the order that n - 2 exchange passes leave them in (they trade places at
        every comparison). */
    juce::Array<juce::File> sortThePresetsAlphabetically (juce::Array<juce::File> files) const;
    /** Writes each file's position into its preset-index entries ("0.0", "1.0", ...). */
    juce::Array<juce::File> parseAndChangeTheIndexNumOFPresets (juce::Array<juce::File> files) const;
    /** Writes each file's preset name into its preset-name entries, appending one when it has none. */
    juce::Array<juce::File> setPresetNames (juce::Array<juce::File> files) const;

    /** The first start: when the folder does not exist, creates it (with its parents) holding a
        Default preset of the state that makeDefaultState makes; the folder appears with its Default
        or not at all, also when the start is cut short or another instance creates it at the same
        time (then that one's is kept). Once the folder exists nothing is created again, so a
        Default preset the user deleted stays deleted. Removes what starts cut short left beside
        the folder. False when the folder is missing and cannot be made with its Default. */
    bool createWithDefaultPreset (const std::function<juce::MemoryBlock()>& makeDefaultState) const;

    /** Listing, Default first and sorting (the preset bar's save and selection). */
    juce::Array<juce::File> listSorted() const;
    /** All five steps, from an empty list. */
    juce::Array<juce::File> runFullPass() const;

    /** The file name without the preset extension (by characters; a shorter name gives ""). */
    static juce::String presetNameOf (const juce::File& file);
    /** The Default preset's file name: "Default" and the preset extension. */
    static juce::String defaultPresetFileName();
    /** Whether the file is a Default preset: its name is defaultPresetFileName(), ignoring case. */
    static bool isDefaultPreset (const juce::File& file);

private:
    juce::File folder;

    // The two writing steps into a batch: the full pass writes each preset once for both.
    static void numberPresets (const juce::Array<juce::File>& files, preset_file::RewriteBatch& batch);
    static void namePresets (const juce::Array<juce::File>& files, preset_file::RewriteBatch& batch);
};

/** Holds a presets folder's lock for its lifetime: a process-wide mutex (instances in one process)
    and an inter-process lock for that folder (other processes; two folders never contend). Nested
    use on one thread is allowed and shares the outermost lock. When another process keeps the folder
    longer than a few seconds, the work goes on without the inter-process part, and the locks that
    follow only try it, without waiting, until one of them gets it: a start waits at most once. */
class ScopedPresetFolderLock
{
public:
    explicit ScopedPresetFolderLock (const juce::File& folder);
    ~ScopedPresetFolderLock();

    /** False when the inter-process lock timed out or was only tried: another process may be
        writing in the folder. */
    bool isHeldAcrossProcesses() const noexcept { return isHeld; }

    /** The inter-process lock's name for a folder: one per full path. */
    static juce::String lockNameFor (const juce::File& folder);

    /** How many waits for a folder that another process kept ran out in this process so far
        (each took the whole time-out). */
    static int numWaitsRunOut() noexcept;

private:
    juce::String key;
    bool isHeld = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedPresetFolderLock)
};
