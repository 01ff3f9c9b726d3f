/*
 * Checks the platform file helpers against real files built in a throwaway folder: size-limited
 * reads of regular files, finding where a write would land, creating files and folders without
 * replacing anything, renaming without replacing, and removing a folder only when it holds nothing
 * but named entries. Fixtures come from JUCE calls plus POSIX mkfifo, chmod and umask. Results are
 * compared with the helpers' result enums. Most refusal cases record describe() of the affected
 * path first and require it unchanged afterwards, so a refusal must also leave the filesystem
 * untouched. Table tests that build state per case take a fresh ScopedTempFolder each time, so one
 * case's leftovers cannot affect the next.
 */
#include "helpers/FileHelpers.h"
#include "helpers/TempFolder.h"
#include "platform/FileAccess.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using test_helpers::describe;
using test_helpers::permissionsOf;

namespace
{
    /** Makes folder (and its parents) holding one file of that name and text. */
    bool makeFolderHolding (const juce::File& folder, const char* fileName, const char* text)
    {
        // Both steps must succeed: if the folder cannot be made, the file is never written and the
        // result is false.
        return folder.createDirectory() && folder.getChildFile (fileName).replaceWithText (text);
    }
} // namespace

TEST (FileAccess, ReadsRegularFilesUpToTheLimitAndNothingElse)
{
    test_helpers::ScopedTempFolder temp;
    const auto folder = temp.get();
    // The cases at 10 and 11 bytes bracket this value, so the limit is inclusive: exactly 10 bytes
    // is read, 11 is tooLarge.
    constexpr juce::int64 limit = 10;

    const auto fileOf = [&folder] (const char* name, int numBytes) {
        const auto file = folder.getChildFile (name);
        file.replaceWithText (juce::String::repeatedString ("x", numBytes));
        return file;
    };

    const auto fifo = folder.getChildFile ("fifo");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0); // no writer: a blocking open would wait
    // The link resolves to a character device whose content never ends, so only a check of the
    // file type, not the size limit, can refuse it as notRegular.
    const auto linkToDevice = folder.getChildFile ("zero");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (linkToDevice, false));
    const auto linkToFile = folder.getChildFile ("link");
    // The link's 4-byte target is read through the link, so links to regular files are followed
    // rather than refused.
    ASSERT_TRUE (fileOf ("target", 4).createSymbolicLink (linkToFile, false));

    struct Case
    {
        juce::File file;
        platform::ReadResult expected;
        int numBytes;
    };

    // The tooLarge rows expect 0 bytes rather than the limit's worth, so an oversized file yields
    // no partial content in the buffer.
    const Case cases[] {
        { fileOf ("empty", 0), platform::ReadResult::read, 0 },
        { fileOf ("at the limit", (int) limit), platform::ReadResult::read, (int) limit },
        { fileOf ("one byte over", (int) limit + 1), platform::ReadResult::tooLarge, 0 },
        { fileOf ("far over", 100 * (int) limit), platform::ReadResult::tooLarge, 0 },
        { linkToFile, platform::ReadResult::read, 4 },
        { folder.getChildFile ("missing"), platform::ReadResult::missing, 0 },
        { folder, platform::ReadResult::notRegular, 0 },
        { fifo, platform::ReadResult::notRegular, 0 },
        { linkToDevice, platform::ReadResult::notRegular, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        // The buffer starts with 9 leftover bytes, so each expected size also shows that
        // readRegularFile replaces the output: a refused read must end with 0 bytes, never the old
        // 9.
        juce::MemoryBlock bytes ("left over", 9);
        EXPECT_EQ (platform::readRegularFile (c.file, limit, bytes), c.expected);
        EXPECT_EQ ((int) bytes.getSize(), c.numBytes);
    }

   #if defined(__linux__)
    // A file that reports no size: its content, not its reported size, meets the limit.
    juce::MemoryBlock bytes;
    // Files under /proc report size 0 through stat, so tooLarge here proves the limit is enforced
    // on the bytes actually read, since the maps listing is longer than 10 bytes.
    EXPECT_EQ (platform::readRegularFile (juce::File ("/proc/self/maps"), limit, bytes), platform::ReadResult::tooLarge);
   #endif
}

TEST (FileAccess, WriteTargetsFollowLinksAndTellWhatTheyWouldReplace)
{
    test_helpers::ScopedTempFolder temp;
    const auto folder = temp.get();
    const auto end = folder.getChildFile ("end");
    end.replaceWithText ("x");
    ::chmod (end.getFullPathName().toRawUTF8(), 0640);
    const auto middle = folder.getChildFile ("middle");
    ASSERT_TRUE (end.createSymbolicLink (middle, false));
    const auto start = folder.getChildFile ("start");
    // start points to middle, which points to end, a two-hop chain, so resolution must follow
    // links repeatedly, not just once.
    ASSERT_TRUE (middle.createSymbolicLink (start, false));
    const auto dangling = folder.getChildFile ("dangling");
    // "gone" is never created, so this link leads nowhere.
    ASSERT_TRUE (folder.getChildFile ("gone").createSymbolicLink (dangling, false));
    const auto readOnly = folder.getChildFile ("read only");
    // Mode 0444 removes write permission for everyone, so isWritable must be false although the
    // target exists and is regular.
    readOnly.replaceWithText ("x");
    ::chmod (readOnly.getFullPathName().toRawUTF8(), 0444);

    const auto chained = platform::findWriteTarget (start);
    ASSERT_TRUE (chained.has_value());
    EXPECT_EQ (chained->file, end);
    EXPECT_TRUE (chained->exists && chained->isRegular && chained->isWritable);
    EXPECT_EQ (chained->permissions, 0640);

    const auto locked = platform::findWriteTarget (readOnly);
    ASSERT_TRUE (locked.has_value());
    EXPECT_FALSE (locked->isWritable);

    // A path that does not exist yet is still a valid target: it comes back unchanged with exists
    // false.
    const auto fresh = platform::findWriteTarget (folder.getChildFile ("new"));
    ASSERT_TRUE (fresh.has_value());
    EXPECT_FALSE (fresh->exists);
    EXPECT_EQ (fresh->file, folder.getChildFile ("new"));

    // Unlike a plain missing path, a link that leads nowhere yields no target at all, so the
    // caller never receives the link's unmade destination.
    EXPECT_FALSE (platform::findWriteTarget (dangling).has_value());
}

TEST (FileAccess, CreatedFilesGetExactlyTheGivenPermissionsAndNeverReplaceOne)
{
    test_helpers::ScopedTempFolder temp;
    // Under mask 022 an ordinary create with 0660 would give 0660 & ~022 = 0640, so reading back
    // exactly 0660 shows createFile applies the given mode regardless of the mask. The previous
    // mask is restored at the end of the test.
    const auto previousMask = ::umask (022);

    // 0444 leaves no write permission, yet the file must still hold the three bytes afterwards.
    for (const auto permissions : { 0600, 0660, 0444, 0755 })
    {
        const auto file = temp.get().getChildFile ("mode " + juce::String (permissions));
        EXPECT_EQ (platform::createFile (file, "abc", 3, permissions), platform::CreateResult::created);
        EXPECT_EQ (permissionsOf (file), permissions);
        EXPECT_EQ (file.loadFileAsString(), "abc");
    }

    const auto plain = temp.get().getChildFile ("plain");
    // With no permissions given, the expected 0644 equals the common 0666 default reduced by the
    // 022 mask set above.
    EXPECT_EQ (platform::createFile (plain, "abc", 3, std::nullopt), platform::CreateResult::created);
    EXPECT_EQ (permissionsOf (plain), 0644);

    // A second create on a taken name reports exists and the first text survives, so createFile
    // never truncates or replaces a file.
    EXPECT_EQ (platform::createFile (plain, "other", 5, std::nullopt), platform::CreateResult::exists);
    EXPECT_EQ (plain.loadFileAsString(), "abc");

    ::umask (previousMask);
}

TEST (FileAccess, CreatesAFolderOnlyWhereNothingIs)
{
    test_helpers::ScopedTempFolder temp;
    const auto& folder = temp.get();
    const auto file = folder.getChildFile ("file");
    ASSERT_TRUE (file.replaceWithText ("x"));
    const auto dangling = folder.getChildFile ("dangling");
    ASSERT_TRUE (folder.getChildFile ("gone").createSymbolicLink (dangling, false));

    EXPECT_EQ (platform::createFolder (folder.getChildFile ("new")), platform::CreateResult::created);
    EXPECT_TRUE (folder.getChildFile ("new").isDirectory());

    // Each place is taken or unreachable: an existing folder, a file, a link that leads nowhere,
    // and a path whose parent is absent. Only the last reports failed; the others report exists.
    const std::pair<juce::File, platform::CreateResult> taken[] {
        { folder.getChildFile ("new"), platform::CreateResult::exists },
        { file, platform::CreateResult::exists },
        { dangling, platform::CreateResult::exists },
        { folder.getChildFile ("missing/new"), platform::CreateResult::failed },
    };

    for (const auto& [place, result] : taken)
    {
        const auto before = describe (place);
        EXPECT_EQ (platform::createFolder (place), result) << place.getFileName();
        // An unchanged description shows a refusal touched nothing, neither replacing the entry
        // nor changing it.
        EXPECT_EQ (describe (place), before);
    }

    // The dangling link's destination must still be absent, so createFolder did not follow the
    // link and make the folder it names.
    EXPECT_FALSE (folder.getChildFile ("gone").exists());
}

TEST (FileAccess, CreatesAFolderWithItsParentsAndTakesOneThatIsThereAsMade)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File& base)> place;
        bool isMade;
    };

    // ASSERT_TRUE inside these lambdas only ends the lambda early; googletest still records the
    // failure for the enclosing test.
    const Case cases[] {
        { "nothing there", [] (const juce::File&) {}, true },
        { "the parents there", [] (const juce::File& base) { ASSERT_TRUE (base.getChildFile ("a/b").createDirectory()); }, true },
        { "the folder there", [] (const juce::File& base) { ASSERT_TRUE (base.getChildFile ("a/b/c").createDirectory()); }, true },
        { "a link to a folder as a parent", [] (const juce::File& base) {
             ASSERT_TRUE (base.getChildFile ("elsewhere").createDirectory());
             // "a" becomes a link to the real folder "elsewhere", so b and c are built inside it:
             // a parent that is a link to a folder is accepted.
             ASSERT_TRUE (base.getChildFile ("elsewhere").createSymbolicLink (base.getChildFile ("a"), false));
         }, true },
        { "a file at the folder's place", [] (const juce::File& base) {
             ASSERT_TRUE (base.getChildFile ("a/b").createDirectory());
             ASSERT_TRUE (base.getChildFile ("a/b/c").replaceWithText ("x"));
         }, false },
        { "a file at a parent's place", [] (const juce::File& base) { ASSERT_TRUE (base.getChildFile ("a").replaceWithText ("x")); }, false },
        { "a link that leads nowhere as a parent", [] (const juce::File& base) {
             // With "a" a link to nothing, creation must fail, and the before/after comparison
             // below checks that "gone" was not made through the link.
             ASSERT_TRUE (base.getChildFile ("gone").createSymbolicLink (base.getChildFile ("a"), false));
         }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test_helpers::ScopedTempFolder temp;
        c.place (temp.get());
        const auto folder = temp.get().getChildFile ("a/b/c");
        // Joins the descriptions of the base and of a, a/b and a/b/c with "; ", so a change at any
        // level on a failed run shows in the comparison.
        const auto describeEachLevel = [&temp] {
            return describe (temp.get()) + "; " + describe (temp.get().getChildFile ("a")) + "; "
                 + describe (temp.get().getChildFile ("a/b")) + "; " + describe (temp.get().getChildFile ("a/b/c"));
        };
        const auto before = describeEachLevel();

        EXPECT_EQ (platform::createFolderWithParents (folder), c.isMade);
        EXPECT_EQ (folder.isDirectory(), c.isMade);

        // Only failures are compared, since a successful run necessarily adds the missing levels.
        if (! c.isMade)
        {
            EXPECT_EQ (describeEachLevel(), before);
        }
    }
}

TEST (FileAccess, RenamesOnlyWhereNothingIsNotEvenAnEmptyFolderOrALink)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File& target)> place;
        platform::RenameResult expected;
    };

    // Every occupied target is refused, even an empty folder and a link: a plain POSIX rename
    // would replace an empty folder with a folder source and would replace a link, so these cases
    // show renameWithoutReplacing does neither.
    const Case cases[] {
        { "nothing", [] (const juce::File&) {}, platform::RenameResult::renamed },
        { "an empty folder", [] (const juce::File& target) { ASSERT_TRUE (target.createDirectory()); }, platform::RenameResult::targetExists },
        { "a folder with a file", [] (const juce::File& target) { ASSERT_TRUE (makeFolderHolding (target, "y", "y")); }, platform::RenameResult::targetExists },
        { "a file", [] (const juce::File& target) { ASSERT_TRUE (target.replaceWithText ("y")); }, platform::RenameResult::targetExists },
        { "a link that leads nowhere", [] (const juce::File& target) { ASSERT_TRUE (target.getSiblingFile ("gone").createSymbolicLink (target, false)); }, platform::RenameResult::targetExists },
        { "a link to a folder", [] (const juce::File& target) {
             ASSERT_TRUE (target.getSiblingFile ("elsewhere").createDirectory());
             ASSERT_TRUE (target.getSiblingFile ("elsewhere").createSymbolicLink (target, false));
         }, platform::RenameResult::targetExists },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test_helpers::ScopedTempFolder temp;
        const auto source = temp.get().getChildFile ("source");
        const auto target = temp.get().getChildFile ("target");
        // The source is a folder holding one file "x", so after a successful rename the target
        // must describe as that same folder.
        ASSERT_TRUE (makeFolderHolding (source, "x", "x"));
        c.place (target);
        const auto before = describe (target);

        EXPECT_EQ (platform::renameWithoutReplacing (source, target), c.expected);

        if (c.expected == platform::RenameResult::renamed)
        {
            EXPECT_FALSE (source.exists());
            EXPECT_EQ (describe (target), "folder of x");
        }
        else
        {
            EXPECT_EQ (describe (source), "folder of x");
            EXPECT_EQ (describe (target), before);
        }
    }

    // A missing source reports failed, which keeps it apart from targetExists.
    test_helpers::ScopedTempFolder temp;
    EXPECT_EQ (platform::renameWithoutReplacing (temp.get().getChildFile ("missing"), temp.get().getChildFile ("target")),
               platform::RenameResult::failed);
}

TEST (FileAccess, RemovesAFolderOnlyWhenItHoldsJustTheNamedFiles)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File& folder, const juce::File& elsewhere)> make;
        bool isRemoved;
    };

    const Case cases[] {
        { "an empty folder", [] (const juce::File& folder, const juce::File&) { ASSERT_TRUE (folder.createDirectory()); }, true },
        { "a named file", [] (const juce::File& folder, const juce::File&) { ASSERT_TRUE (makeFolderHolding (folder, "a", "a")); }, true },
        { "a named link", [] (const juce::File& folder, const juce::File& elsewhere) {
             ASSERT_TRUE (folder.createDirectory());
             // folder/a is a link to elsewhere/a; removing the folder must delete only the link,
             // which the "kept" check below confirms.
             ASSERT_TRUE (elsewhere.getChildFile ("a").createSymbolicLink (folder.getChildFile ("a"), false));
         }, true },
        { "a named file and another", [] (const juce::File& folder, const juce::File&) {
             ASSERT_TRUE (makeFolderHolding (folder, "a", "a"));
             ASSERT_TRUE (folder.getChildFile ("b").replaceWithText ("b"));
         }, false },
        { "a folder of the name", [] (const juce::File& folder, const juce::File&) { ASSERT_TRUE (folder.getChildFile ("a").createDirectory()); }, false },
        { "a link to a folder with a named file", [] (const juce::File& folder, const juce::File& elsewhere) {
             // Here folder is itself a link to elsewhere, which holds a file "a"; it must be
             // refused so nothing is removed through the link.
             ASSERT_TRUE (elsewhere.createSymbolicLink (folder, false));
         }, false },
        { "a file", [] (const juce::File& folder, const juce::File&) { ASSERT_TRUE (folder.replaceWithText ("a")); }, false },
        { "nothing", [] (const juce::File&, const juce::File&) {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test_helpers::ScopedTempFolder temp;
        const auto folder = temp.get().getChildFile ("folder");
        const auto elsewhere = temp.get().getChildFile ("elsewhere");
        // Made before every case so the check after removal can prove the file behind a link still
        // holds "kept".
        ASSERT_TRUE (makeFolderHolding (elsewhere, "a", "kept"));
        c.make (folder, elsewhere);
        const auto before = describe (folder);

        EXPECT_EQ (platform::removeFolderHoldingOnly (folder, { "a" }), c.isRemoved);
        // A removed folder must describe as nothing; a refused one must be exactly as it was.
        EXPECT_EQ (describe (folder), c.isRemoved ? "nothing" : before);
        EXPECT_EQ (elsewhere.getChildFile ("a").loadFileAsString(), "kept");
    }
}
