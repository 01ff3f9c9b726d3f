#include "helpers/TestHelpers.h"
#include "presets/PresetFile.h"

#include <gtest/gtest.h>

#if defined(__linux__)

 #include <dlfcn.h>
 #include <unistd.h>

namespace
{
    /** While set, fsync records the path of every file it flushes on this thread. */
    thread_local juce::StringArray* flushedPaths = nullptr;
} // namespace

// Passes every call on to the C library's fsync; see flushedPaths.
extern "C" int fsync (int fd)
{
    if (flushedPaths != nullptr)
    {
        char path[4096];
        const auto length = ::readlink (("/proc/self/fd/" + std::to_string (fd)).c_str(), path, sizeof (path));
        flushedPaths->add (length > 0 ? juce::String::fromUTF8 (path, (int) length) : juce::String());
    }

    static const auto libraryFsync = reinterpret_cast<int (*) (int)> (::dlsym (RTLD_NEXT, "fsync"));
    return libraryFsync (fd);
}

TEST (PresetFileWrite, OnlyASaveThatAsksForItFlushesToDiskAndItDoesSoBeforeTheRename)
{
    test_helpers::ScopedTempFolder temp;
    const auto file = temp.get().getChildFile ("A.K715Preset");
    juce::StringArray flushed;
    flushedPaths = &flushed;

    EXPECT_EQ (preset_file::writeIfChanged (file, juce::MemoryBlock ("first", 5)), preset_file::WriteResult::written);
    EXPECT_TRUE (flushed.isEmpty()) << flushed.joinIntoString (", ");

    flushed.clear();
    EXPECT_EQ (preset_file::writeIfChanged (file, juce::MemoryBlock ("second", 6), preset_file::Durability::flushedToDisk),
               preset_file::WriteResult::written);
    flushedPaths = nullptr;

    ASSERT_EQ (flushed.size(), 1);
    EXPECT_TRUE (flushed[0].startsWith (file.getFullPathName() + ".k715tmp-")) << flushed[0]; // the temporary, not yet renamed
    EXPECT_EQ (file.loadFileAsString(), "second");
}

#endif
