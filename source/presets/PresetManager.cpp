#include "PresetManager.h"

#include "NewPresetsFolder.h"
#include "PresetFile.h"
#include "SettingsEntry.h"

#include "../shared/Globals.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <numeric>
#include <set>
#include <span>

namespace
{
    constexpr int folderLockTimeoutMs = 3000;

    std::atomic<int> waitsRunOut { 0 };

    juce::CriticalSection& processFolderMutex()
    {
        static juce::CriticalSection mutex;
        return mutex;
    }

    /** A folder's inter-process lock while this process holds it, shared by nested locks. */
    struct HeldFolder
    {
        explicit HeldFolder (const juce::String& lockName) : lock (lockName) {}

        juce::InterProcessLock lock;
        int depth = 0;
        bool isHeld = false;
    };

    /** Keyed by full path; only touched under processFolderMutex. */
    std::map<juce::String, std::unique_ptr<HeldFolder>>& heldFolders()
    {
        static std::map<juce::String, std::unique_ptr<HeldFolder>> folders;
        return folders;
    }

    /** The full paths of folders that another process kept through a whole wait, until this
        process gets their lock again; only touched under processFolderMutex. */
    std::set<juce::String>& foldersKeptElsewhere()
    {
        static std::set<juce::String> folders;
        return folders;
    }

    juce::Array<juce::File> listPresetFiles (const juce::File& folder)
    {
        if (! folder.isDirectory())
            return {};

        return folder.findChildFiles (juce::File::findFiles, false, "*" + Globals::PresetExtention,
                                      juce::File::FollowSymlinks::yes);
    }

    //==============================================================================
    /** The name a preset sorts by, upper-cased code point by code point: two keys compare as
        juce::String::compareIgnoreCase compares the names. */
    std::u32string sortKeyOf (const juce::File& file)
    {
        const auto name = file.getFileNameWithoutExtension();
        std::u32string key;

        for (auto character = name.getCharPointer(); ! character.isEmpty();)
            key.push_back ((char32_t) juce::CharacterFunctions::toUpperCase (character.getAndAdvance()));

        return key;
    }

    /** How many marked positions lie before a position (a Fenwick tree). */
    class MarkedPositions
    {
    public:
        explicit MarkedPositions (int numPositions) : counts ((size_t) numPositions + 1) {}

        void mark (int position)
        {
            for (auto i = position + 1; i < (int) counts.size(); i += i & -i)
                ++counts[(size_t) i];
        }

        int countBefore (int position) const
        {
            auto count = 0;

            for (auto i = position; i > 0; i -= i & -i)
                count += counts[(size_t) i];

            return count;
        }

    private:
        std::vector<int> counts;
    };

    /** Puts one group of equal keys (their positions, ascending) in the order the passes leave it.
        Smaller keys never matter. Per pass: if a larger key stands before the group's first member,
        one larger key moves to the end and the group keeps its order; otherwise the first member is
        carried past its run (the members before the next larger key) and one larger key of the block
        after the run moves to the end. So the first run rotates by one per pass and merges with the
        next run once the block between them is used up. */
    void orderEqualKeys (std::span<int> group, const MarkedPositions& largerKeys, int numPasses)
    {
        std::vector<int> largerBefore;
        largerBefore.reserve (group.size());

        for (const auto position : group)
            largerBefore.push_back (largerKeys.countBefore (position));

        const auto size = group.size();
        auto passesLeft = numPasses - largerBefore.front();
        size_t runEnd = 1;

        while (passesLeft > 0)
        {
            while (runEnd < size && largerBefore[runEnd] == largerBefore[runEnd - 1])
                ++runEnd;

            const auto block = runEnd < size ? largerBefore[runEnd] - largerBefore[runEnd - 1] : passesLeft;
            const auto numRotations = std::min (block, passesLeft);
            std::rotate (group.begin(), group.begin() + (std::ptrdiff_t) ((size_t) numRotations % runEnd),
                         group.begin() + (std::ptrdiff_t) runEnd);
            passesLeft -= numRotations;
            ++runEnd;
        }
    }

    /** The order (of indexes into keys) that numPasses passes leave, where a pass goes left to
        right and exchanges neighbours whose left key is greater than or equal to the right one.
        With at least keys.size() - 1 passes the keys end sorted, so only equal keys need placing:
        O(n log n) instead of the passes' O(n^2). */
    std::vector<int> exchangePassOrder (const std::vector<std::u32string>& keys, int numPasses)
    {
        const auto numItems = (int) keys.size();
        jassert (numPasses >= numItems - 1);

        std::vector<int> order ((size_t) numItems);
        std::iota (order.begin(), order.end(), 0);
        const auto keyOf = [&keys] (int index) -> const std::u32string& { return keys[(size_t) index]; };
        std::stable_sort (order.begin(), order.end(), [&keyOf] (int a, int b) { return keyOf (a) < keyOf (b); });

        // Groups of equal keys from the largest down, with the positions of larger keys marked.
        MarkedPositions largerKeys (numItems);

        for (auto groupEnd = order.end(); groupEnd != order.begin();)
        {
            auto groupBegin = std::prev (groupEnd);

            while (groupBegin != order.begin() && keyOf (*std::prev (groupBegin)) == keyOf (*groupBegin))
                --groupBegin;

            orderEqualKeys ({ groupBegin, groupEnd }, largerKeys, numPasses);

            for (auto member = groupBegin; member != groupEnd; ++member)
                largerKeys.mark (*member);

            groupEnd = groupBegin;
        }

        return order;
    }
} // namespace

//==============================================================================
ScopedPresetFolderLock::ScopedPresetFolderLock (const juce::File& folder)
    : key (folder.getFullPathName())
{
    processFolderMutex().enter();
    auto& held = heldFolders()[key];

    if (held == nullptr)
    {
        held = std::make_unique<HeldFolder> (lockNameFor (folder));
        // After a time-out the work goes on unlocked, and later locks only try until one gets
        // the lock: a start waits once, not once for each of its steps.
        auto& keptElsewhere = foldersKeptElsewhere();
        const auto wasKeptElsewhere = keptElsewhere.count (key) > 0;
        held->isHeld = held->lock.enter (wasKeptElsewhere ? 0 : folderLockTimeoutMs);

        if (held->isHeld)
        {
            keptElsewhere.erase (key);
        }
        else if (! wasKeptElsewhere)
        {
            keptElsewhere.insert (key);
            ++waitsRunOut;
        }
    }

    ++held->depth;
    isHeld = held->isHeld;
}

ScopedPresetFolderLock::~ScopedPresetFolderLock()
{
    auto& folders = heldFolders();
    const auto held = folders.find (key);

    if (--held->second->depth == 0)
    {
        if (held->second->isHeld)
            held->second->lock.exit();

        folders.erase (held);
    }

    processFolderMutex().exit();
}

int ScopedPresetFolderLock::numWaitsRunOut() noexcept
{
    return waitsRunOut.load();
}

juce::String ScopedPresetFolderLock::lockNameFor (const juce::File& folder)
{
    return "k715calvara-presets-" + juce::String::toHexString (folder.getFullPathName().hashCode64());
}

//==============================================================================
juce::Array<juce::File> PresetManager::fillTheFileArray (juce::Array<juce::File> files) const
{
    const ScopedPresetFolderLock lock (folder);

    for (const auto& file : listPresetFiles (folder))
        if (file.getFileName().startsWithChar ('.'))
            file.deleteFile();

    // Without the lock, a temporary may be another process's save in progress.
    if (lock.isHeldAcrossProcesses())
        for (const auto& file : preset_file::findTemporaryFiles (folder))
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

    if (n < 3)
        return files;

    // n - 2 exchange passes over positions 1 .. n - 1; equal names swap at every comparison.
    std::vector<std::u32string> keys;
    keys.reserve ((size_t) n - 1);

    for (int i = 1; i < n; ++i)
        keys.push_back (sortKeyOf (files.getReference (i)));

    juce::Array<juce::File> sorted;
    sorted.ensureStorageAllocated (n);
    sorted.add (files.getReference (0));

    for (const auto index : exchangePassOrder (keys, n - 2))
        sorted.add (files.getReference (index + 1));

    return sorted;
}

void PresetManager::numberPresets (const juce::Array<juce::File>& files, preset_file::RewriteBatch& batch)
{
    for (int i = 0; i < files.size(); ++i)
    {
        batch.rewrite (files.getReference (i), [i] (juce::XmlElement& xml) {
            settings_entry::update (xml, Globals::pEXTRATree, Globals::pPresetIndex, (double) (float) i);
        });
    }
}

void PresetManager::namePresets (const juce::Array<juce::File>& files, preset_file::RewriteBatch& batch)
{
    for (const auto& file : files)
    {
        const auto name = presetNameOf (file);

        batch.rewrite (file, [&name] (juce::XmlElement& xml) {
            settings_entry::write (xml, Globals::pEXTRATree, Globals::pPresetName, name);
        });
    }
}

juce::Array<juce::File> PresetManager::parseAndChangeTheIndexNumOFPresets (juce::Array<juce::File> files) const
{
    const ScopedPresetFolderLock lock (folder);
    preset_file::RewriteBatch batch;
    numberPresets (files, batch);
    return files;
}

juce::Array<juce::File> PresetManager::setPresetNames (juce::Array<juce::File> files) const
{
    const ScopedPresetFolderLock lock (folder);
    preset_file::RewriteBatch batch;
    namePresets (files, batch);
    return files;
}

bool PresetManager::createWithDefaultPreset (const std::function<juce::MemoryBlock()>& makeDefaultState) const
{
    const ScopedPresetFolderLock lock (folder);

    // Without the lock, an unfinished folder may be another process's start in progress.
    if (lock.isHeldAcrossProcesses())
        for (const auto& unfinished : new_presets_folder::findUnfinished (folder))
            new_presets_folder::removeUnfinished (unfinished);

    return new_presets_folder::create (folder, makeDefaultState);
}

juce::Array<juce::File> PresetManager::listSorted() const
{
    const ScopedPresetFolderLock lock (folder);
    return sortThePresetsAlphabetically (pushTheDefaultToTop (fillTheFileArray ({})));
}

juce::Array<juce::File> PresetManager::runFullPass() const
{
    const ScopedPresetFolderLock lock (folder);
    const auto files = listSorted();

    // Each preset is written once, with both its position and its name.
    preset_file::RewriteBatch batch;
    numberPresets (files, batch);
    namePresets (files, batch);
    return files;
}

juce::String PresetManager::presetNameOf (const juce::File& file)
{
    return file.getFileName().dropLastCharacters (Globals::NumOfCharsToDrop);
}

juce::String PresetManager::defaultPresetFileName()
{
    return "Default" + Globals::PresetExtention;
}

bool PresetManager::isDefaultPreset (const juce::File& file)
{
    return file.getFileName().equalsIgnoreCase (defaultPresetFileName());
}
