/*
 * Tests writing preset files through a temporary name, a flush and a rename, and the clean-up of
 * temporaries left behind. On Linux, fsync and syncfs are replaced in the test binary: each call
 * records the flushed path on the calling thread and can first run hooks, so a test can inspect or
 * copy the disk just before any flush. ScopedFlushRecorder sets the thread-local pointers the
 * replacements read and clears them when it goes out of scope. Other tests cover batched rewrites,
 * long UTF-8 names, saves started together, and how temporary names are drawn and retried.
 */
#include "helpers/ChildProcesses.h"
#include "helpers/FileHelpers.h"
#include "helpers/TempFolder.h"
#include "presets/PresetFile.h"
#include "presets/PresetFolderEdits.h"
#include "presets/PresetManager.h"
#include "presets/SettingsEntry.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// An empty block returns failed and leaves the existing file as it was.
TEST (PresetFileWriting, NeverWritesAnEmptyBlock)
{
    test_helpers::ScopedTempFolder temp;
    const auto file = temp.get().getChildFile ("Default.K715Preset");
    file.replaceWithText ("keep");

    EXPECT_EQ (preset_file::writeIfChanged (file, {}), preset_file::WriteResult::failed);
    EXPECT_EQ (file.loadFileAsString(), "keep");
}

#if defined(__linux__)

 #include <dlfcn.h>
 #include <unistd.h>

namespace
{
    /** While set, fsync records the path of every file it flushes on this thread. */
    thread_local juce::StringArray* flushedPaths = nullptr;
    /** While set, called on this thread before the first flush that flushedPaths records. */
    thread_local std::function<void()>* beforeFirstFlush = nullptr;
    /** While set, called on this thread before every flush that flushedPaths records. */
    thread_local std::function<void()>* beforeEachFlush = nullptr;

    /** Records what fsync flushes on this thread while it lives. */
    struct ScopedFlushRecorder
    {
        // The functions are moved into members, and the thread-local pointers point at them, so
        // the pointers stay valid exactly as long as the recorder lives; an empty function becomes
        // nullptr.
        explicit ScopedFlushRecorder (std::function<void()> onFirstFlush = {}, std::function<void()> onEachFlush = {})
            : firstFlush (std::move (onFirstFlush)), eachFlush (std::move (onEachFlush))
        {
            flushedPaths = &flushed;
            beforeFirstFlush = firstFlush ? &firstFlush : nullptr;
            beforeEachFlush = eachFlush ? &eachFlush : nullptr;
        }

        // Clearing the pointers stops recording, so later flushes on this thread are passed
        // straight through.
        ~ScopedFlushRecorder()
        {
            flushedPaths = nullptr;
            beforeFirstFlush = nullptr;
            beforeEachFlush = nullptr;
        }

        juce::StringArray flushed;
        std::function<void()> firstFlush;
        std::function<void()> eachFlush;
    };

    // Preset XML text whose only entry is the preset name in the EXTRA tree.
    juce::String preset (const juce::String& name)
    {
        return "<" + Globals::PluginNameInPresetFile + "><EXTRA id=\"" + Globals::pPresetName + "\" value=\"" + name + "\"/></"
             + Globals::PluginNameInPresetFile + ">";
    }

    // Returns the value of the first child matching the key in the EXTRA tree; "(none)" makes a
    // missing entry fail comparisons visibly.
    juce::String entryValue (const juce::XmlElement& xml, const juce::String& key)
    {
        for (const auto* child : xml.getChildIterator())
            if (settings_entry::matches (*child, Globals::pEXTRATree, key))
                return child->getStringAttribute ("value");

        return "(none)";
    }

    juce::String presetNameIn (const juce::File& file)
    {
        const auto xml = test_helpers::decodeFile (file);
        // "(undecodable)" likewise marks a file that does not decode.
        return xml == nullptr ? juce::String ("(undecodable)") : entryValue (*xml, Globals::pPresetName);
    }

    /** A file name of exactly numBytes UTF-8 bytes ending in the preset extension, with two-byte
        characters in it (a length in characters would be shorter). */
    juce::String presetNameOfBytes (size_t numBytes)
    {
        // With extension length E and target N, the first loop adds é while two bytes still fit,
        // which leaves 0 or 1 byte short of N; the second loop then adds at most one "a".
        const auto extension = Globals::PresetExtention.toStdString();
        std::string name;

        while (name.size() + extension.size() + 2 <= numBytes)
            name += "\xc3\xa9"; // é

        while (name.size() + extension.size() < numBytes)
            name += "a";

        return juce::String::fromUTF8 ((name + extension).c_str());
    }
} // namespace

namespace
{
    // Records nothing unless a recorder is set on this thread.
    void recordFlush (int fd, const juce::String& kind)
    {
        if (flushedPaths == nullptr)
            return;

        // Since paths are added only after the hooks run, an empty list means this is the first
        // recorded flush.
        if (beforeFirstFlush != nullptr && flushedPaths->isEmpty())
            (*beforeFirstFlush)();

        if (beforeEachFlush != nullptr)
            (*beforeEachFlush)();

        // readlink on /proc/self/fd names the file behind the descriptor; it does not add a
        // terminator, so only length bytes are used, and a failed lookup records the kind alone.
        char path[4096];
        const auto length = ::readlink (("/proc/self/fd/" + std::to_string (fd)).c_str(), path, sizeof (path));
        flushedPaths->add (kind + (length > 0 ? juce::String::fromUTF8 (path, (int) length) : juce::String()));
    }
} // namespace

// Pass every call on to the C library; see flushedPaths.
extern "C" int fsync (int fd)
{
    // Recording comes before the real call, so the hooks see the disk as it was just before this
    // flush.
    recordFlush (fd, {});
    // RTLD_NEXT finds the next definition after this one, the C library's; the static lookup runs
    // once.
    static const auto libraryFsync = reinterpret_cast<int (*) (int)> (::dlsym (RTLD_NEXT, "fsync"));
    return libraryFsync (fd);
}

extern "C" int syncfs (int fd)
{
    // The prefix tells a file system flush apart from a file or folder fsync in the record.
    recordFlush (fd, "file system of ");
    static const auto librarySyncfs = reinterpret_cast<int (*) (int)> (::dlsym (RTLD_NEXT, "syncfs"));
    return librarySyncfs (fd);
}

TEST (PresetFileWrite, EveryWriteIsFlushedToDiskBeforeTheRenameAndTheFolderAfterIt)
{
    test_helpers::ScopedTempFolder temp;
    const auto file = temp.get().getChildFile ("A.K715Preset");

    for (const auto* content : { "first", "second" })
    {
        SCOPED_TRACE (content);
        juce::Array<juce::File> temporariesAtTheFlush;
        // At the first flush, the hook lists the temporaries present in the folder.
        ScopedFlushRecorder recorder ([&] { temporariesAtTheFlush = preset_file::findTemporaryFiles (temp.get()); });
        const auto result = preset_file::writeIfChanged (file, juce::MemoryBlock (content, std::strlen (content)));

        EXPECT_EQ (result, preset_file::WriteResult::written);
        // Two flushes per write: the temporary's contents, then the folder that holds the rename.
        ASSERT_EQ (recorder.flushed.size(), 2);
        // The temporary, not yet renamed, and one the folder's clean-up would find after a crash.
        ASSERT_EQ (temporariesAtTheFlush.size(), 1);
        // The first flush is of the temporary, so its data is on disk before the rename makes it
        // the preset.
        EXPECT_EQ (recorder.flushed[0], temporariesAtTheFlush[0].getFullPathName());
        EXPECT_EQ (recorder.flushed[1], temp.get().getFullPathName());
        EXPECT_EQ (file.loadFileAsString(), content);
        // After the rename no temporary remains, on the first write and on the overwrite alike.
        EXPECT_TRUE (preset_file::findTemporaryFiles (temp.get()).isEmpty());
    }
}

TEST (PresetFileWrite, ABatchWritesEveryTemporaryBeforeItFlushesAndRenamesAny)
{
    test_helpers::ScopedTempFolder temp;
    const auto& folder = temp.get();
    constexpr int numPresets = 20;

    for (int i = 0; i < numPresets; ++i)
    {
        // Twenty presets, each holding the name "old".
        const auto bytes = test_helpers::encodeXmlText (preset ("old"));
        ASSERT_TRUE (folder.getChildFile (juce::String (i) + ".K715Preset").replaceWithData (bytes.getData(), bytes.getSize()));
    }

    int temporariesAtTheFirstFlush = 0;
    int oldPresetsAtTheFirstFlush = 0;
    juce::StringArray flushed;
    {
        // Before anything is flushed, the hook counts the temporaries and the presets still
        // holding "old".
        ScopedFlushRecorder recorder ([&] {
            temporariesAtTheFirstFlush = preset_file::findTemporaryFiles (folder).size();

            for (int i = 0; i < numPresets; ++i)
                oldPresetsAtTheFirstFlush += presetNameIn (folder.getChildFile (juce::String (i) + ".K715Preset")) == "old" ? 1 : 0;
        });

        preset_folder_edits::editEveryPreset (folder, [] (juce::XmlElement& xml) {
            settings_entry::write (xml, Globals::pEXTRATree, Globals::pPresetName, "new");
        });
        flushed = recorder.flushed;
    }

    // Every one of the 20 temporaries is written before the first flush.
    EXPECT_EQ (temporariesAtTheFirstFlush, numPresets);
    EXPECT_EQ (oldPresetsAtTheFirstFlush, numPresets); // a crash then leaves every preset as it was
    // One flush of the file system for all, then one of the folder for the renames.
    EXPECT_EQ (flushed, juce::StringArray ("file system of " + folder.getFullPathName(), folder.getFullPathName()));

    for (int i = 0; i < numPresets; ++i)
        EXPECT_EQ (presetNameIn (folder.getChildFile (juce::String (i) + ".K715Preset")), "new") << i;

    EXPECT_TRUE (preset_file::findTemporaryFiles (folder).isEmpty());
}

TEST (PresetsFolderCreation, AStartKilledAtAnyFlushLeavesAStateTheNextStartCompletes)
{
    test_helpers::ScopedTempFolder temp;
    const auto documents = temp.get().getChildFile ("documents");
    const auto folder = documents.getChildFile ("K715 Calvara/Presets");
    const auto state = test_helpers::encodeXmlText (preset ("Default"));
    const auto makeState = [&state] { return state; };
    juce::Array<juce::File> killedAt;
    juce::StringArray flushed;

    {
        // At each flush, a copy of what a start killed there leaves on the disk.
        ScopedFlushRecorder recorder ({}, [&] {
            const auto copy = temp.get().getChildFile ("killed at flush " + juce::String (killedAt.size()));
            std::filesystem::copy (documents.getFullPathName().toStdString(), copy.getFullPathName().toStdString(),
                                   std::filesystem::copy_options::recursive);
            killedAt.add (copy);
        });

        // One start, during which every flush takes a snapshot.
        ASSERT_TRUE (PresetManager (folder).createWithDefaultPreset (makeState));
        flushed = recorder.flushed;
    }

    ASSERT_FALSE (killedAt.isEmpty());

    for (const auto& copy : killedAt)
    {
        SCOPED_TRACE (copy.getFileName());
        const auto killedFolder = copy.getChildFile ("K715 Calvara/Presets");
        const auto killedDefault = killedFolder.getChildFile ("Default.K715Preset");

        // The folder is there with its Default, or not at all.
        if (killedFolder.exists())
        {
            EXPECT_EQ (test_helpers::bytesOf (killedDefault), state);
        }

        // Each snapshot is handed to a fresh start, which has to complete it.
        EXPECT_TRUE (PresetManager (killedFolder).createWithDefaultPreset (makeState));
        EXPECT_EQ (test_helpers::bytesOf (killedDefault), state);
        EXPECT_EQ (test_helpers::entriesOf (killedFolder), juce::StringArray ("Default.K715Preset"));
        EXPECT_EQ (test_helpers::entriesOf (killedFolder.getParentDirectory()), juce::StringArray ("Presets"));
    }

    // The Default, then the unfinished folder that holds it, then, after the rename, the parent.
    ASSERT_EQ (flushed.size(), 3);
    // The second flush is of the unfinished folder, which shows where build put it: beside the
    // target, under a hidden name.
    const auto unfinished = juce::File (flushed[1]);
    EXPECT_EQ (unfinished.getParentDirectory(), folder.getParentDirectory());
    EXPECT_TRUE (unfinished.getFileName().startsWith (".Presets.")) << unfinished.getFileName();
    EXPECT_EQ (flushed[0], unfinished.getChildFile ("Default.K715Preset").getFullPathName());
    EXPECT_EQ (flushed[2], folder.getParentDirectory().getFullPathName());
}

#endif

TEST (PresetFileWrite, ALaterEditInABatchSeesTheEarlierOne)
{
    test_helpers::ScopedTempFolder temp;
    const auto file = temp.get().getChildFile ("A.K715Preset");
    const auto bytes = test_helpers::encodeXmlText (preset ("A"));
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    {
        // The edits are checked only after the batch leaves its scope.
        preset_file::RewriteBatch batch;

        for (const auto* suffix : { "1", "2" })
            batch.rewrite (file, [suffix] (juce::XmlElement& xml) {
                const auto name = entryValue (xml, Globals::pPresetName);
                settings_entry::write (xml, Globals::pEXTRATree, Globals::pPresetName, name + suffix);
            });
    }

    // The second edit read the A1 written by the first and appended 2; had it read the file on
    // disk, the result would be A2.
    EXPECT_EQ (presetNameIn (file), "A12");
}

TEST (PresetFileWrite, EveryNameTheFileSystemTakesSavesAndIsRewritten)
{
    // Byte lengths up to 255; é takes two bytes, so the name is measured in bytes, not characters.
    for (const size_t numBytes : { size_t { 200 }, size_t { 231 }, size_t { 254 }, size_t { 255 } })
    {
        SCOPED_TRACE (numBytes);
        test_helpers::ScopedTempFolder temp;
        const auto name = presetNameOfBytes (numBytes);
        ASSERT_EQ (std::strlen (name.toRawUTF8()), numBytes);
        const auto file = temp.get().getChildFile (name);

        // A name this long must still save, even though the temporary is created under a name of
        // its own.
        EXPECT_EQ (preset_file::writeIfChanged (file, test_helpers::encodeXmlText (preset ("old"))), preset_file::WriteResult::written);
        ASSERT_TRUE (file.existsAsFile());

        // The full pass sets the stored preset name to the name taken from the file name.
        PresetManager (temp.get()).runFullPass();
        EXPECT_EQ (presetNameIn (file), PresetManager::presetNameOf (file));

        // A folder-wide edit also has to rewrite the long-named file through a temporary.
        preset_folder_edits::setGlobalThemOption (temp.get(), "dark");
        const auto xml = test_helpers::decodeFile (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (entryValue (*xml, Globals::pThemeOpt), "dark");
    }
}

TEST (PresetFileWrite, TheFolderPassCleansUpTemporariesOfEitherNaming)
{
    test_helpers::ScopedTempFolder temp;
    const auto& folder = temp.get();
    // Suffixes of 16 and 8 hex digits are removed; a 17-character suffix, a non-hex one and an
    // unrelated file are kept.
    const juce::StringArray leftBehind { "A.K715Preset.k715tmp-0123456789abcdef", "save.K715Preset.k715tmp-fedcba98" };
    const juce::StringArray kept { "A.K715Preset.k715tmp-0123456789abcdef0", "A.K715Preset.k715tmp-xyz", "notes.txt" };

    auto every = leftBehind;
    every.addArray (kept);

    for (const auto& name : every)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("x"));

    PresetManager (folder).runFullPass();

    for (const auto& name : leftBehind)
        EXPECT_FALSE (folder.getChildFile (name).exists()) << name;

    for (const auto& name : kept)
        EXPECT_TRUE (folder.getChildFile (name).exists()) << name;
}

// Each round uses a new folder, and the rounds stop at the first failure.
TEST (PresetFileWrite, SavesReleasedTogetherAreEachWritten)
{
    // Each save's temporary needs a name of its own, also when they are all drawn at one moment.
    constexpr int numSaves = 8;
    constexpr int numRounds = 20;

    for (const auto parties : { test_helpers::Parties::processes, test_helpers::Parties::threads })
    {
        SCOPED_TRACE (parties == test_helpers::Parties::processes ? "processes" : "threads");

        test_helpers::runRoundsUntilOneFails (numRounds, [&] {
            test_helpers::ScopedTempFolder temp;
            // File P3 holds preset text named P3, so each save's bytes are its own.
            const auto fileOf = [&temp] (int save) { return temp.get().getChildFile ("P" + juce::String (save) + ".K715Preset"); };
            const auto bytesOf = [] (int save) { return test_helpers::encodeXmlText (preset ("P" + juce::String (save))); };

            const auto results = test_helpers::runReleasedTogether (numSaves, parties, [&] (int save) {
                return preset_file::writeIfChanged (fileOf (save), bytesOf (save)) == preset_file::WriteResult::written;
            });

            for (int save = 0; save < numSaves; ++save)
            {
                // Every save succeeds and its file holds exactly its own bytes.
                EXPECT_EQ (results[(size_t) save], std::optional (true)) << save;
                EXPECT_TRUE (test_helpers::sameBytes (test_helpers::bytesOf (fileOf (save)), bytesOf (save))) << save;
            }

            // Exactly one entry per save.
            EXPECT_EQ (test_helpers::entriesOf (temp.get()).size(), numSaves); // no temporary left
        });
    }
}

TEST (PresetFileTemporaries, ANameFoundTakenIsDrawnAgainAndAnyOtherFailureEndsTheDraws)
{
    using platform::CreateResult;
    using Take = std::function<bool (const juce::File&)>;
    const juce::String prefix = "save.K715Preset";

    const auto createFile = [] (const juce::File& file) { return platform::createFile (file, "x", 1, std::nullopt); };
    const Take file = [] (const juce::File& place) { return place.replaceWithText ("taken"); };
    const Take folder = [] (const juce::File& place) { return place.createDirectory().wasOk(); };
    const Take link = [] (const juce::File& place) { return place.getSiblingFile ("gone").createSymbolicLink (place, false); };

    struct Case
    {
        const char* name;
        // taken puts a file, folder or link at the names of the given draws; draws is the sequence
        // the draw function returns, in order.
        std::vector<std::pair<juce::uint32, Take>> taken;
        std::vector<juce::uint32> draws;
        std::function<CreateResult (const juce::File&)> create;
        // minDraws and maxDraws bound how many draws createUnderTemporaryName may use before it
        // returns.
        std::optional<juce::uint32> used; // the draw whose name is created; none: nothing is
        size_t minDraws, maxDraws;
    };

    // Seven cases: in "the same name drawn again", draws 1, 1, 1 are all taken and the fourth
    // draw, 2, is used; "another failure" stops after a single draw.
    const Case cases[] {
        { "the first name free", {}, { 1, 2 }, createFile, 1, 1, 1 },
        { "a file at the first name", { { 1, file } }, { 1, 2 }, createFile, 2, 2, 2 },
        { "a folder and a link at the first two", { { 1, folder }, { 2, link } }, { 1, 2, 3 }, createFile, 3, 3, 3 },
        { "a folder made where a file is", { { 1, file } }, { 1, 2 }, platform::createFolder, 2, 2, 2 },
        { "the same name drawn again", { { 1, file } }, { 1, 1, 1, 2 }, createFile, 2, 4, 4 },
        { "every draw taken: a few tries, then none", { { 1, file } }, std::vector<juce::uint32> (100, 1), createFile, std::nullopt, 2, 99 },
        { "another failure", {}, { 1, 2 }, [] (const juce::File&) { return CreateResult::failed; }, std::nullopt, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test_helpers::ScopedTempFolder temp;
        // The full path of the temporary name a given draw gives.
        const auto nameOf = [&temp, &prefix] (juce::uint32 draw) { return temp.get().getChildFile (preset_file::makeTemporaryName (prefix, draw)); };

        for (const auto& [draw, take] : c.taken)
            ASSERT_TRUE (take (nameOf (draw)));

        auto expectedEntries = test_helpers::entriesOf (temp.get());
        size_t numDraws = 0;

        // Counts the draws; at() throws past the end of the list, so a search that keeps drawing
        // fails the test instead of running on.
        const auto created = preset_file::createUnderTemporaryName (temp.get(), prefix, c.create, [&] { return c.draws.at (numDraws++); });

        EXPECT_GE (numDraws, c.minDraws);
        EXPECT_LE (numDraws, c.maxDraws);
        // An empty File means no name was created.
        EXPECT_EQ (created, c.used.has_value() ? nameOf (*c.used) : juce::File());

        if (c.used.has_value())
            expectedEntries.add (nameOf (*c.used).getFileName());

        expectedEntries.sort (false);
        // Entries are compared sorted: apart from the one created, the folder is unchanged.
        EXPECT_EQ (test_helpers::entriesOf (temp.get()), expectedEntries); // nothing taken was touched
    }
}

TEST (PresetFileTemporaries, NamesAreShortFoundAsTemporariesAndDifferInTwoProcessesWithTheSameDraw)
{
    // The lowest and the highest draw value.
    for (const auto draw : { juce::uint32 { 0 }, juce::uint32 { 0xffffffff } })
    {
        const auto name = preset_file::makeTemporaryName ("save.K715Preset", draw);
        // temporaryPrefixOf recovers the prefix, so the clean-up recognises the name as a
        // temporary.
        EXPECT_EQ (preset_file::temporaryPrefixOf (name), std::optional<juce::String> ("save.K715Preset")) << name;
        EXPECT_LE (name.length(), 40) << name;

        // A forked child given the same draw makes a different name, so two processes that draw
        // alike still get names of their own.
        test_helpers::ForkedWork otherProcess ([&name, draw] { return preset_file::makeTemporaryName ("save.K715Preset", draw) != name; });
        EXPECT_EQ (otherProcess.result(), std::optional (true)) << name;
    }
}
