#include "helpers/FileHelpers.h"
#include "helpers/TempFolder.h"
#include "platform/FileAccess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using test_helpers::permissionsOf;

TEST (FileAccess, ReadsRegularFilesUpToTheLimitAndNothingElse)
{
    test_helpers::ScopedTempFolder temp;
    const auto folder = temp.get();
    constexpr juce::int64 limit = 10;

    const auto fileOf = [&folder] (const char* name, int numBytes) {
        const auto file = folder.getChildFile (name);
        file.replaceWithText (juce::String::repeatedString ("x", numBytes));
        return file;
    };

    const auto fifo = folder.getChildFile ("fifo");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0); // no writer: a blocking open would wait
    const auto linkToDevice = folder.getChildFile ("zero");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (linkToDevice, false));
    const auto linkToFile = folder.getChildFile ("link");
    ASSERT_TRUE (fileOf ("target", 4).createSymbolicLink (linkToFile, false));

    struct Case
    {
        juce::File file;
        platform::ReadResult expected;
        int numBytes;
    };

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
        juce::MemoryBlock bytes ("left over", 9);
        EXPECT_EQ (platform::readRegularFile (c.file, limit, bytes), c.expected);
        EXPECT_EQ ((int) bytes.getSize(), c.numBytes);
    }

   #if defined(__linux__)
    // A file that reports no size: its content, not its reported size, meets the limit.
    juce::MemoryBlock bytes;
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
    ASSERT_TRUE (middle.createSymbolicLink (start, false));
    const auto dangling = folder.getChildFile ("dangling");
    ASSERT_TRUE (folder.getChildFile ("gone").createSymbolicLink (dangling, false));
    const auto readOnly = folder.getChildFile ("read only");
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

    const auto fresh = platform::findWriteTarget (folder.getChildFile ("new"));
    ASSERT_TRUE (fresh.has_value());
    EXPECT_FALSE (fresh->exists);
    EXPECT_EQ (fresh->file, folder.getChildFile ("new"));

    EXPECT_FALSE (platform::findWriteTarget (dangling).has_value());
}

TEST (FileAccess, CreatedFilesGetExactlyTheGivenPermissionsAndNeverReplaceOne)
{
    test_helpers::ScopedTempFolder temp;
    const auto previousMask = ::umask (022);

    for (const auto permissions : { 0600, 0660, 0444, 0755 })
    {
        const auto file = temp.get().getChildFile ("mode " + juce::String (permissions));
        EXPECT_TRUE (platform::createFile (file, "abc", 3, permissions));
        EXPECT_EQ (permissionsOf (file), permissions);
        EXPECT_EQ (file.loadFileAsString(), "abc");
    }

    const auto plain = temp.get().getChildFile ("plain");
    EXPECT_TRUE (platform::createFile (plain, "abc", 3, std::nullopt));
    EXPECT_EQ (permissionsOf (plain), 0644);

    EXPECT_FALSE (platform::createFile (plain, "other", 5, std::nullopt));
    EXPECT_EQ (plain.loadFileAsString(), "abc");

    ::umask (previousMask);
}
