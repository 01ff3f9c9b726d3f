/*
 * Wraps POSIX calls for the preset folder's file handling. Reads check the file type on the opened
 * descriptor and enforce the size limit while reading. Writes create names exclusively, resolve
 * links to find the real target, and can flush to the disk. Renames never replace an existing
 * target, using the system's exclusive rename where one exists and a look-then-rename otherwise.
 * Folder removal works through an opened directory descriptor. processId and drawRandomBits supply
 * values for telling processes apart.
 */
#include "FileAccess.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#if ! JUCE_MAC
 #include <sys/random.h>
#endif
#include <unistd.h>
#include <vector>

namespace platform
{
    namespace
    {
        const char* pathOf (const juce::File& file) { return file.getFullPathName().toRawUTF8(); }

        // Checks the type with fstat on the descriptor, so it is the opened object that is tested,
        // not whatever the path names later.
        ReadResult readOpened (int fd, size_t maxBytes, juce::MemoryBlock& bytes)
        {
            struct stat info {};

            if (::fstat (fd, &info) != 0)
                return ReadResult::failed;

            if (! S_ISREG (info.st_mode))
                return ReadResult::notRegular;

            // One byte more than the limit shows whether the file goes on past it.
            const auto sizeHint = info.st_size > 0 ? (size_t) info.st_size : size_t { 0 };
            // For example, st_size 1000 with maxBytes 4096 starts with a 1001-byte buffer. A file
            // that reports size 0 starts with 1 byte and grows.
            bytes.setSize (std::min (sizeHint, maxBytes) + 1);
            size_t numRead = 0;

            for (;;)
            {
                // When the buffer is full, more than maxBytes read means the file is too large.
                // Otherwise the buffer doubles, capped at maxBytes + 1: with a start of 1 and
                // maxBytes 4096 it goes 1, 2, 4, … 4096, 4097.
                if (numRead == bytes.getSize())
                {
                    if (numRead > maxBytes)
                        return ReadResult::tooLarge;

                    bytes.setSize (std::min (numRead * 2, maxBytes + 1));
                }

                const auto result = ::read (fd, static_cast<char*> (bytes.getData()) + numRead, bytes.getSize() - numRead);

                // A return of 0 means end of file.
                if (result == 0)
                    break;

                if (result < 0)
                {
                    // A read interrupted by a signal is retried.
                    if (errno == EINTR)
                        continue;

                    return ReadResult::failed;
                }

                numRead += (size_t) result;
            }

            // Shrinks the buffer to the bytes actually read, so a file that shrank after fstat
            // gives fewer bytes.
            bytes.setSize (numRead);
            return ReadResult::read;
        }

        bool writeAll (int fd, const void* data, size_t numBytes)
        {
            for (size_t numWritten = 0; numWritten < numBytes;)
            {
                const auto result = ::write (fd, static_cast<const char*> (data) + numWritten, numBytes - numWritten);

                // A write of 0 bytes is treated as failure, so the loop cannot spin forever. errno
                // matters only for a negative result.
                if (result > 0)
                    numWritten += (size_t) result;
                else if (result == 0 || errno != EINTR)
                    return false;
            }

            return true;
        }

        // macOS's fsync leaves the bytes in the drive's cache; F_FULLFSYNC flushes that too.
        bool syncToDisk (int fd)
        {
           #if JUCE_MAC
            // Falls back to plain fsync when F_FULLFSYNC fails.
            if (::fcntl (fd, F_FULLFSYNC) == 0)
                return true;
           #endif
            return ::fsync (fd) == 0;
        }
    } // namespace

    ReadResult readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
    {
        // Clears bytes first, so they stay empty on every early return.
        bytes.reset();

        // O_NONBLOCK: opening a FIFO waits for a writer otherwise.
        const auto fd = ::open (pathOf (file), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

        // ENOENT or ENOTDIR means the file is missing; any other open error counts as failed.
        if (fd < 0)
            return errno == ENOENT || errno == ENOTDIR ? ReadResult::missing : ReadResult::failed;

        // A negative maxBytes counts as 0, so only an empty file can be read.
        const auto result = readOpened (fd, (size_t) juce::jmax (juce::int64 { 0 }, maxBytes), bytes);
        ::close (fd);

        if (result != ReadResult::read)
            bytes.reset();

        return result;
    }

    std::optional<WriteTarget> findWriteTarget (const juce::File& file)
    {
        WriteTarget target;
        target.file = file;
        struct stat info {};

        // lstat examines the path itself. A missing path gives a target with exists false, so the
        // caller can create it; any other error gives nothing.
        if (::lstat (pathOf (file), &info) != 0)
            return errno == ENOENT ? std::optional (target) : std::nullopt;

        if (S_ISLNK (info.st_mode))
        {
            // realpath follows the whole chain of links, so a link that leads nowhere fails here.
            auto* resolved = ::realpath (pathOf (file), nullptr);

            if (resolved == nullptr)
                return std::nullopt;

            target.file = juce::File (juce::CharPointer_UTF8 (resolved));
            std::free (resolved);

            // Refills info from the resolved file, so the fields below describe the link's
            // destination.
            if (::stat (pathOf (target.file), &info) != 0)
                return std::nullopt;
        }

        target.exists = true;
        target.isRegular = S_ISREG (info.st_mode);
        // Needs both the owner write bit and access with W_OK.
        target.isWritable = (info.st_mode & S_IWUSR) != 0 && ::access (pathOf (target.file), W_OK) == 0;
        // Masks off the file type and the setuid, setgid and sticky bits, keeping only the
        // permission bits.
        target.permissions = (int) (info.st_mode & 0777);
        return target;
    }

    CreateResult createFile (const juce::File& file, const void* data, size_t numBytes, std::optional<int> permissions, Sync sync)
    {
        // O_EXCL with O_NOFOLLOW fails with EEXIST on any existing name, links included, so
        // nothing is ever written through a link.
        const auto fd = ::open (pathOf (file), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);

        if (fd < 0)
            return errno == EEXIST ? CreateResult::exists : CreateResult::failed;

        // fchmod, unlike open's mode, is not narrowed by the umask.
        auto isWritten = (! permissions.has_value() || ::fchmod (fd, (mode_t) *permissions) == 0)
                      && writeAll (fd, data, numBytes)
                      && (sync == Sync::later || syncToDisk (fd));

        // close is checked too, since it can report a write error that was deferred.
        isWritten = ::close (fd) == 0 && isWritten;

        if (! isWritten)
            ::unlink (pathOf (file));

        return isWritten ? CreateResult::created : CreateResult::failed;
    }

    CreateResult createFolder (const juce::File& folder)
    {
        // mkdir's 0777 is narrowed by the umask.
        if (::mkdir (pathOf (folder), 0777) == 0)
            return CreateResult::created;

        return errno == EEXIST ? CreateResult::exists : CreateResult::failed;
    }

    bool createFolderWithParents (const juce::File& folder)
    {
        if (folder.isDirectory())
            return true;

        const auto parent = folder.getParentDirectory();

        // A folder that is its own parent is the root, which ends the recursion.
        if (parent == folder || ! createFolderWithParents (parent))
            return false;

        // Another process may make it between the look and the mkdir.
        return createFolder (folder) != CreateResult::failed && folder.isDirectory();
    }

    RenameResult renameWithoutReplacing (const juce::File& source, const juce::File& target)
    {
        const auto* from = pathOf (source);
        const auto* to = pathOf (target);

        auto isUnsupported = true;

       #if JUCE_MAC
        if (__builtin_available (macOS 10.12, *))
        {
            if (::renamex_np (from, to, RENAME_EXCL) == 0)
                return RenameResult::renamed;

            // Only these errors count as a missing exclusive rename; any other error is final.
            isUnsupported = errno == ENOTSUP || errno == EINVAL;
        }
       #elif JUCE_LINUX
        if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
            return RenameResult::renamed;

        // On other platforms isUnsupported stays true, so the look-then-rename path below always
        // runs.
        isUnsupported = errno == EINVAL || errno == ENOSYS;
       #endif

        if (! isUnsupported)
            return errno == EEXIST ? RenameResult::targetExists : RenameResult::failed;

        // A file system without an exclusive rename: look first. rename() would replace only an
        // empty folder that appeared in between; never one that holds anything.
        struct stat info {};

        // lstat, so even a link that leads nowhere counts as an existing target.
        if (::lstat (to, &info) == 0)
            return RenameResult::targetExists;

        if (errno != ENOENT)
            return RenameResult::failed;

        if (std::rename (from, to) == 0)
            return RenameResult::renamed;

        // EEXIST or ENOTEMPTY means a folder holding something appeared in the meantime.
        return errno == EEXIST || errno == ENOTEMPTY ? RenameResult::targetExists : RenameResult::failed;
    }

    bool removeFolderHoldingOnly (const juce::File& folder, const juce::StringArray& names)
    {
        // Entries are read and removed through the opened folder, so a link never leads elsewhere.
        const auto fd = ::open (pathOf (folder), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

        if (fd < 0)
            return false;

        auto* dir = ::fdopendir (fd);

        if (dir == nullptr)
        {
            ::close (fd);
            return false;
        }

        std::vector<std::string> allowed;

        for (const auto& name : names)
            allowed.push_back (name.toStdString());

        std::vector<std::string> entries;
        auto isRemovable = true;
        // readdir returns null both at the end and on error, setting errno only on error, so errno
        // is cleared first to tell the two apart.
        errno = 0;

        while (const auto* entry = ::readdir (dir))
        {
            const std::string name (entry->d_name);

            if (name == "." || name == "..")
                continue;

            struct stat info {};
            // One unlisted name, or one subfolder, blocks the whole removal, but every name is
            // still collected. AT_SYMLINK_NOFOLLOW makes a link to a folder count as a non-folder.
            isRemovable = isRemovable && std::find (allowed.begin(), allowed.end(), name) != allowed.end()
                       && ::fstatat (fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && ! S_ISDIR (info.st_mode);
            entries.push_back (name);
        }

        isRemovable = isRemovable && errno == 0;

        // Unlinking starts only after every entry has passed, and stops at the first failure.
        for (const auto& name : entries)
            isRemovable = isRemovable && ::unlinkat (fd, name.c_str(), 0) == 0;

        ::closedir (dir);

        // Fails, keeping everything, when the path no longer names an empty folder.
        return isRemovable && ::rmdir (pathOf (folder)) == 0;
    }

    bool syncFile (const juce::File& fileOrFolder)
    {
        // O_NONBLOCK keeps a FIFO from blocking the open, and O_NOFOLLOW refuses a link.
        const auto fd = ::open (pathOf (fileOrFolder), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);

        if (fd < 0)
            return false;

        const auto isSynced = syncToDisk (fd);
        return ::close (fd) == 0 && isSynced;
    }

    bool syncFileSystemOf (const juce::File& folder)
    {
       #if JUCE_LINUX
        const auto fd = ::open (pathOf (folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd < 0)
            return false;

        // syncfs flushes the whole file system that holds the folder.
        const auto isSynced = ::syncfs (fd) == 0;
        return ::close (fd) == 0 && isSynced;
       #else
        juce::ignoreUnused (folder);
        // Always false here, so the caller falls back to syncing each file.
        return false;
       #endif
    }

    juce::uint32 processId()
    {
        return (juce::uint32) ::getpid();
    }

    juce::uint32 drawRandomBits()
    {
        juce::uint32 bits = 0;

       #if JUCE_MAC
        ::arc4random_buf (&bits, sizeof (bits));
       #else
        // A short or failed getrandom falls back to JUCE's system random.
        if (::getrandom (&bits, sizeof (bits), 0) != (ssize_t) sizeof (bits))
            bits = (juce::uint32) juce::Random::getSystemRandom().nextInt(); // the process id still tells processes apart
       #endif

        return bits;
    }
} // namespace platform
