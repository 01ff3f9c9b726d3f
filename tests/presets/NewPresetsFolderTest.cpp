/*
 * Tests how the presets folder is first made with its Default preset: a start builds a hidden
 * unfinished folder beside the target, then publishes it with a rename, and any unfinished folders
 * are cleared up later. Helpers build a distinct state for each numbered start, so a check can
 * tell which start's Default was kept. The cases cover starts cut short at each step, starts
 * racing as threads or as processes, a read-only parent or a full disk in a forked child, and a
 * lock held by another process. Each case gets its own documents or temporary folder, so nothing
 * carries over between cases.
 */
#include "helpers/ChildProcesses.h"
#include "helpers/FileHelpers.h"
#include "helpers/TestHelpers.h"
#include "presets/NewPresetsFolder.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <iterator>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
    using test_helpers::bytesOf;
    using test_helpers::describe;
    using test_helpers::entriesOf;

    /** A state of its own for each start (its number as the main output), so a test can tell whose
        Default was kept. */
    juce::MemoryBlock stateOfStart (int start)
    {
        // Start 3 stores main output "3.5", so any two starts give different bytes and a byte
        // comparison names the start whose state was kept.
        return test_helpers::encodeXmlText ("<K715_Calvara><PARAM id=\"ov_k715_mout_sldr\" value=\"" + juce::String (start)
                                            + ".5\"/></K715_Calvara>");
    }

    // Goes through PresetManager, the whole path a start takes, and returns what
    // createWithDefaultPreset reports.
    bool createWithDefault (const juce::File& folder, int start)
    {
        // Start is captured by value, so the factory keeps its own number wherever and whenever it
        // is called.
        return PresetManager (folder).createWithDefaultPreset ([start] { return stateOfStart (start); });
    }

    juce::File defaultIn (const juce::File& folder) { return folder.getChildFile ("Default.K715Preset"); }

    /** After starts numbered 0 to results.size() - 1 ran: each made or found the folder, which holds
        the Default of exactly one of them and nothing else; nothing is left beside it. */
    void expectOneFolderHoldingOneOfTheirDefaults (const juce::File& folder, const std::vector<std::optional<bool>>& results)
    {
        // Every start must report success, the losers included; an empty optional, where a party
        // gave no result, fails as well.
        for (const auto& result : results)
            EXPECT_EQ (result, std::optional (true));

        EXPECT_EQ (entriesOf (folder), juce::StringArray ("Default.K715Preset"));
        // The parent holds only Presets, so no unfinished folder of any start is left beside it.
        EXPECT_EQ (entriesOf (folder.getParentDirectory()), juce::StringArray ("Presets"));

        // The kept Default is compared with the state of each start in turn.
        const auto kept = bytesOf (defaultIn (folder));
        int numMatching = 0;

        for (int i = 0; i < (int) results.size(); ++i)
            numMatching += kept == stateOfStart (i) ? 1 : 0;

        // Because each start's state is distinct, exactly one match shows the Default is whole and
        // belongs to one start; zero would mean bytes that match none of them.
        EXPECT_EQ (numMatching, 1);
    }

    /** What a start cut short just before its rename leaves beside folder. */
    juce::File leaveUnfinished (const juce::File& folder, int start)
    {
        // Builds the unfinished folder with its Default but never publishes it, as a start stopped
        // before its rename would.
        return new_presets_folder::build (folder, stateOfStart (start));
    }
} // namespace

TEST (PresetsFolderCreation, TheStartAfterOneCutShortAtAnyStepMakesTheFolderWithItsDefault)
{
    // Builds an unfinished folder, then cuts its Default to half its bytes, as if the write
    // stopped midway.
    const auto halfWritten = [] (const juce::File& folder) {
        const auto preset = defaultIn (leaveUnfinished (folder, 1));
        const auto bytes = bytesOf (preset);
        // Half of the size, for example 40 of 80 bytes, so the file exists but does not decode as
        // the whole state.
        ASSERT_TRUE (preset.replaceWithData (bytes.getData(), bytes.getSize() / 2));
    };

    struct Case
    {
        const char* name;
        std::function<void (const juce::File& folder)> leave;
    };

    // Ordered by the step at which the start stopped; the last case leaves two unfinished folders,
    // one of them half-written.
    const Case cases[] {
        { "before anything", [] (const juce::File&) {} },
        { "after the parent folders", [] (const juce::File& folder) { ASSERT_TRUE (folder.getParentDirectory().createDirectory()); } },
        { "after the unfinished folder", [] (const juce::File& folder) { ASSERT_TRUE (defaultIn (leaveUnfinished (folder, 1)).deleteFile()); } },
        { "while the Default was written", halfWritten },
        { "before the rename", [] (const juce::File& folder) { leaveUnfinished (folder, 1); } },
        { "twice, at two steps", [&halfWritten] (const juce::File& folder) { halfWritten (folder); leaveUnfinished (folder, 2); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test_helpers::ScopedSharedDocuments documents;
        const auto folder = documents.presetsFolder();
        c.leave (folder);
        // No step short of the rename puts anything at the target name.
        ASSERT_FALSE (folder.exists()); // never without its Default

        // Constructing the processor is the start that has to finish the job.
        PluginProcessor processor;

        // A Default of the defaults, made anew: nothing of the unfinished ones is used or left.
        EXPECT_EQ (processor.presetFiles, juce::Array<juce::File> { defaultIn (folder) });
        // The name Default and a main output of 0, not the 1.5 of start 1's state, show the
        // processor's own state was written and no unfinished copy was reused.
        EXPECT_EQ (processor.getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString(), "Default");
        EXPECT_EQ (processor.apvts.getRawParameterValue (pMainOutSldr)->load(), 0.0f);
        // All unfinished folders, the half-written one included, are gone after this start.
        EXPECT_EQ (entriesOf (folder.getParentDirectory()), juce::StringArray ("Presets"));
    }
}

TEST (PresetsFolderCreation, ADeletedDefaultStaysDeletedAndWhatAStartCutShortLeftBesideGoes)
{
    test_helpers::ScopedSharedDocuments documents;
    const auto folder = documents.presetsFolder();
    leaveUnfinished (folder, 1);
    // An existing but empty folder stands for a user who deleted the Default; the start must not
    // make it again.
    ASSERT_TRUE (folder.createDirectory()); // the user deleted the Default preset

    PluginProcessor processor;

    EXPECT_TRUE (processor.presetFiles.isEmpty());
    // The folder stays empty, yet the stale unfinished folder beside it is still removed.
    EXPECT_TRUE (entriesOf (folder).isEmpty());
    EXPECT_EQ (entriesOf (folder.getParentDirectory()), juce::StringArray ("Presets"));
}

TEST (PresetsFolderCreation, AStartThatLosesTheRaceRemovesItsCopyAndKeepsWhatIsInPlace)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File& folder)> place;
        bool isUsable;
    };

    // isUsable is true only when what holds the name is a folder; a plain file or a link to a
    // missing target leaves no usable presets folder.
    const Case cases[] {
        { "another start's folder", [] (const juce::File& folder) { ASSERT_TRUE (new_presets_folder::publish (leaveUnfinished (folder, 1), folder)); }, true },
        { "the user's emptied folder", [] (const juce::File& folder) { ASSERT_TRUE (folder.createDirectory()); }, true },
        { "a file", [] (const juce::File& folder) { ASSERT_TRUE (folder.replaceWithText ("not a folder")); }, false },
        { "a link that leads nowhere", [] (const juce::File& folder) { ASSERT_TRUE (folder.getSiblingFile ("gone").createSymbolicLink (folder, false)); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test_helpers::ScopedTempFolder temp;
        const auto folder = temp.get().getChildFile ("K715 Calvara/Presets");
        ASSERT_TRUE (folder.getParentDirectory().createDirectory());
        c.place (folder);
        // What holds the name is recorded before the losing start publishes, so the check below
        // shows it was not touched.
        const auto inPlace = describe (folder);
        const auto keptDefault = bytesOf (defaultIn (folder));

        // Start 2 builds its own unfinished folder while the name is already taken.
        const auto built = leaveUnfinished (folder, 2);
        ASSERT_TRUE (built.isDirectory());
        // The result reports whether the name now holds a usable folder, not whether this start's
        // rename won.
        EXPECT_EQ (new_presets_folder::publish (built, folder), c.isUsable);

        EXPECT_EQ (describe (folder), inPlace);
        EXPECT_TRUE (test_helpers::sameBytes (bytesOf (defaultIn (folder)), keptDefault));
        // The loser's copy is deleted in every case, usable or not.
        EXPECT_FALSE (built.exists());
        EXPECT_TRUE (new_presets_folder::findUnfinished (folder).isEmpty());
    }
}

TEST (PresetsFolderCreation, OnlyUnfinishedFoldersOfOurOwnAreRemoved)
{
    test_helpers::ScopedTempFolder temp;
    const auto folder = temp.get().getChildFile ("K715 Calvara/Presets");
    const auto parent = folder.getParentDirectory();
    // A folder outside the parent with a user's Default in it, which a link among the kept entries
    // points to.
    const auto elsewhere = temp.get().getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (defaultIn (elsewhere).replaceWithText ("the user's"));

    // Two stale unfinished folders; the second loses its Default, so removal must cover both a
    // full one and an empty one.
    juce::Array<juce::File> stale { leaveUnfinished (folder, 1), leaveUnfinished (folder, 2) };
    ASSERT_TRUE (defaultIn (stale[1]).deleteFile());

    // Makes a folder under the parent holding the given files, each with the text "the user's",
    // and the given subfolders.
    const auto folderHolding = [&parent] (const char* name, juce::StringArray files, juce::StringArray folders = {}) {
        const auto made = parent.getChildFile (name);
        EXPECT_TRUE (made.createDirectory());

        for (const auto& file : files)
            EXPECT_TRUE (made.getChildFile (file).replaceWithText ("the user's"));

        for (const auto& inner : folders)
            EXPECT_TRUE (made.getChildFile (inner).createDirectory());

        return made;
    };

    // Each entry differs from the stale ones in its name, its contents or its kind, so none of
    // them may be removed.
    const juce::File kept[] {
        folderHolding (".Presets.k715tmp-xyz", { "Default.K715Preset" }),
        folderHolding (".Presets.k715tmp-", { "Default.K715Preset" }),
        folderHolding (".Presets.k715tmp-0123456789abcdef0", { "Default.K715Preset" }),
        folderHolding ("Presets.k715tmp-1f", { "Default.K715Preset" }),
        folderHolding (".Other.k715tmp-1f", { "Default.K715Preset" }),
        folderHolding (".Presets.k715tmp-4c", { "Default.K715Preset", "notes.txt" }),
        folderHolding (".Presets.k715tmp-5d", {}, { "Default.K715Preset" }),
        folderHolding ("User Guides", { "Default.K715Preset" }),
        parent.getChildFile (".Presets.k715tmp-2a"),
        parent.getChildFile (".Presets.k715tmp-3b"),
    };

    // The last two names have the stale form but are a plain file and a link to elsewhere, not
    // folders.
    ASSERT_TRUE (kept[8].replaceWithText ("a file"));
    // Removal must not follow this link into elsewhere and delete the user's Default there.
    ASSERT_TRUE (elsewhere.createSymbolicLink (kept[9], false));

    std::vector<juce::String> before;

    for (const auto& file : kept)
        before.push_back (describe (file));

    // Start 3 finds both stale folders and all the look-alikes.
    ASSERT_TRUE (createWithDefault (folder, 3));

    for (const auto& file : stale)
        EXPECT_FALSE (file.exists()) << file.getFileName();

    for (size_t i = 0; i < std::size (kept); ++i)
        EXPECT_EQ (describe (kept[i]), before[i]) << kept[i].getFileName();

    // The file behind the link is unchanged.
    EXPECT_EQ (defaultIn (elsewhere).loadFileAsString(), "the user's");
    EXPECT_EQ (bytesOf (defaultIn (folder)), stateOfStart (3));
}

TEST (PresetsFolderCreation, StartsTogetherEndWithOneFolderHoldingOneOfTheirDefaults)
{
    constexpr int numStarts = 6;

    // Threads of one process take turns at the folder's lock; processes whose lock timed out (another
    // process holds it) race unlocked, and all but one lose the rename.
    for (const auto isRacingUnlocked : { false, true })
    {
        SCOPED_TRACE (isRacingUnlocked ? "processes, unlocked" : "threads");
        test_helpers::ScopedTempFolder temp;
        const auto folder = temp.get().getChildFile ("K715 Calvara/Presets");
        // Only the unlocked round holds the lock in another process; there each start's wait times
        // out and it goes on without the lock.
        std::optional<test_helpers::LockHeldByAnotherProcess> otherProcess;

        if (isRacingUnlocked)
        {
            otherProcess.emplace (folder);
            ASSERT_TRUE (otherProcess->isHolding);
        }

        // One optional result per start, indexed by start number.
        const auto results = test_helpers::runReleasedTogether (numStarts,
                                                                isRacingUnlocked ? test_helpers::Parties::processes : test_helpers::Parties::threads,
                                                                [&folder] (int start) { return createWithDefault (folder, start); });

        expectOneFolderHoldingOneOfTheirDefaults (folder, results);
    }
}

TEST (PresetsFolderCreation, UnlockedStartsReleasedTogetherEndWithOneFolderHoldingOneOfTheirDefaults)
{
    // What starts do once the lock has timed out, released within microseconds of each other and
    // many rounds over: they race to make the parent folders (one makes each, the others find it
    // made) and draw their temporary names at once (with the parent there, only those can clash).
    constexpr int numStarts = 8;
    // Each round uses a fresh temporary folder, and the rounds stop at the first one that fails.
    constexpr int numRounds = 20;

    struct Case
    {
        const char* name;
        test_helpers::Parties parties;
        bool isParentMade;
    };

    const Case cases[] {
        { "processes, the parent folders missing", test_helpers::Parties::processes, false },
        { "processes, the parent folder there", test_helpers::Parties::processes, true },
        { "threads", test_helpers::Parties::threads, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        test_helpers::runRoundsUntilOneFails (numRounds, [&c] {
            test_helpers::ScopedTempFolder temp;
            const auto folder = temp.get().getChildFile ("K715 Calvara/Presets");

            // With the parent made beforehand, drawing temporary names is the only step the starts
            // can clash on.
            if (c.isParentMade)
            {
                ASSERT_TRUE (folder.getParentDirectory().createDirectory());
            }

            const auto results = test_helpers::runReleasedTogether (numStarts, c.parties, [&folder] (int start) {
                // Calls create directly rather than through PresetManager.
                return new_presets_folder::create (folder, [start] { return stateOfStart (start); });
            });

            expectOneFolderHoldingOneOfTheirDefaults (folder, results);
        });
    }
}

TEST (PresetsFolderCreation, AFolderThatCannotBeMadeWithItsDefaultLeavesNothingBehind)
{
    struct Case
    {
        const char* name;
        bool isParentReadOnly;
        std::function<void()> limitTheChild;
    };

    const Case cases[] {
        { "the parent is read-only", true, [] {
             // Root writes anywhere: the start runs as nobody.
             if (::geteuid() == 0 && (::setgid (65534) != 0 || ::setuid (65534) != 0))
                 ::_exit (2);
         } },
        { "the disk is full", false, [] {
             // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing
             // the child.
             std::signal (SIGXFSZ, SIG_IGN);
             // A file size limit of zero bytes: any write of the Default fails, as on a full disk.
             const rlimit noBytes { 0, 0 };
             ::setrlimit (RLIMIT_FSIZE, &noBytes);
         } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test_helpers::ScopedTempFolder temp;
        const auto folder = temp.get().getChildFile ("K715 Calvara/Presets");
        const auto parent = folder.getParentDirectory();
        ASSERT_TRUE (parent.createDirectory());
        // The temporary folder is opened up so an unprivileged child can reach the parent.
        ASSERT_EQ (::chmod (temp.get().getFullPathName().toRawUTF8(), 0755), 0);
        ASSERT_EQ (::chmod (parent.getFullPathName().toRawUTF8(), c.isParentReadOnly ? 0555 : 0755), 0);

        // The work runs in a forked child, so setuid and setrlimit never touch the test process.
        test_helpers::ForkedWork start ([&] {
            c.limitTheChild();
            return createWithDefault (folder, 1);
        });

        // The start reports failure rather than crashing or hanging.
        EXPECT_EQ (start.result(), std::optional (false));
        ::chmod (parent.getFullPathName().toRawUTF8(), 0755);
        EXPECT_FALSE (folder.exists());
        // Whatever the child had begun, an unfinished folder or a partial Default, is gone.
        EXPECT_TRUE (entriesOf (parent).isEmpty());
    }
}

TEST (PresetFolderLock, WhileAnotherProcessKeepsTheFolderAStartWaitsOnceAndLeavesWhatMayBeThatProcesssWork)
{
    test_helpers::ScopedSharedDocuments documents;
    const auto folder = documents.presetsFolder();
    // A temporary of the form a save in progress uses, standing for the other process's unfinished
    // save.
    const auto save = folder.getChildFile ("A.K715Preset.k715tmp-5");
    juce::File unfinished;

    // Counts how many lock waits ran out during work.
    const auto waitsOf = [] (const std::function<void()>& work) {
        const auto before = ScopedPresetFolderLock::numWaitsRunOut();
        work();
        return ScopedPresetFolderLock::numWaitsRunOut() - before;
    };

    // A start is the construction and destruction of a processor.
    const auto start = [] { PluginProcessor processor; };

    {
        const test_helpers::LockHeldByAnotherProcess otherProcess (folder);
        ASSERT_TRUE (otherProcess.isHolding);

        // The first start waits for the lock until the wait runs out, then makes the folder
        // without it.
        EXPECT_EQ (waitsOf (start), 1);
        ASSERT_TRUE (defaultIn (folder).existsAsFile()); // made unlocked

        // The other process's save in progress, and another start's folder before its rename.
        ASSERT_TRUE (save.replaceWithText ("half a preset"));
        unfinished = leaveUnfinished (folder, 1);
        ASSERT_TRUE (unfinished.isDirectory());

        // Two more starts and a full pass, all while the other process holds on, wait no more.
        EXPECT_EQ (waitsOf ([&] {
                       start();
                       start();
                       PresetManager (folder).runFullPass();
                   }),
                   0);
        // Without the lock, neither the save's temporary nor the unfinished folder may be removed,
        // since either could be the other process's work in progress.
        EXPECT_TRUE (save.existsAsFile());
        EXPECT_TRUE (unfinished.isDirectory());
    }

    // Once the other process lets go, the next start takes the lock and removes what was left.
    EXPECT_EQ (waitsOf (start), 0);
    EXPECT_FALSE (save.exists());
    EXPECT_FALSE (unfinished.exists());

    // A process that keeps the folder again costs one wait again.
    const test_helpers::LockHeldByAnotherProcess otherProcess (folder);
    ASSERT_TRUE (otherProcess.isHolding);
    // A new holder brings back one wait that runs out.
    EXPECT_EQ (waitsOf (start), 1);
}
