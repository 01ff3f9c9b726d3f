#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** File access that the preset folder needs and JUCE's File does not give: reads that refuse
    anything but a regular file before they start, and writes that follow links and keep a file's
    permissions. POSIX (Linux and macOS). */
namespace platform
{
    enum class ReadResult { read, missing, notRegular, tooLarge, failed };

    /** Reads file into bytes when it is a regular file of at most maxBytes (bytes stay empty
        otherwise). The type is checked on the opened descriptor and the limit while reading, so a
        FIFO, a device or a link to one is never read and never blocks, and no file passes the limit
        by growing or by reporting a wrong size. */
    ReadResult readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes);

    /** The file that writing to a path replaces: the path itself, or where its links lead. */
    struct WriteTarget
    {
        juce::File file;
        bool exists = false;
        bool isRegular = false;
        bool isWritable = false;           // its owner write bit is set and this process may write it
        std::optional<int> permissions;    // the existing file's permission bits
    };

    /** Where a write to file lands; nothing when file is a link that leads nowhere or cannot be
        examined. */
    std::optional<WriteTarget> findWriteTarget (const juce::File& file);

    /** Whether createFile waits until the bytes are on the disk, or leaves that to syncFile. */
    enum class Sync { now, later };

    /** What a create did: made it; found the name taken (by anything, also a link), so nothing
        changed; or failed otherwise. */
    enum class CreateResult { created, exists, failed };

    /** Creates file, which must not exist, holding numBytes of data: with permissions, exactly
        those bits (else 0644 less the umask). With Sync::now the bytes are on the disk when it
        returns. Anything but created leaves no file. */
    CreateResult createFile (const juce::File& file, const void* data, size_t numBytes, std::optional<int> permissions,
                             Sync sync = Sync::now);

    /** Creates folder, which must not exist (a link there counts as existing); its parent must.
        Anything but created leaves nothing made. */
    CreateResult createFolder (const juce::File& folder);

    /** Makes folder and those of its parents that are missing. A folder that is there already,
        also one that another process makes meanwhile, counts as made; false when something else
        is in the way or a folder cannot be made. */
    bool createFolderWithParents (const juce::File& folder);

    enum class RenameResult { renamed, targetExists, failed };

    /** Renames source to target in one step, but never over anything: when target exists (also as
        an empty folder or a link), nothing changes and the result says so. */
    RenameResult renameWithoutReplacing (const juce::File& source, const juce::File& target);

    /** Removes folder with what it holds, when it is a folder (not a link to one) that holds only
        entries named in names, none of them a folder. Otherwise nothing is removed. */
    bool removeFolderHoldingOnly (const juce::File& folder, const juce::StringArray& names);

    /** Puts what was written to a file or to a folder's entries (names created, renamed or
        removed) onto the disk. */
    bool syncFile (const juce::File& fileOrFolder);

    /** Puts everything written to the file system that holds folder onto the disk with one flush,
        where the system can (Linux's syncfs); false where it cannot or that fails, and then each
        file needs its own syncFile. */
    bool syncFileSystemOf (const juce::File& folder);

    /** This process's id: no other running process has it. */
    juce::uint32 processId();

    /** 32 bits from the system's random source. Unlike juce::Random's seed, which comes from the
        clock, two processes (or threads) drawing at the same moment draw independently. */
    juce::uint32 drawRandomBits();
} // namespace platform
