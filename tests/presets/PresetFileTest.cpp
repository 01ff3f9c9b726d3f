#include "helpers/TempFolder.h"
#include "presets/PresetFile.h"

#include <gtest/gtest.h>

#include <cstring>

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

TEST (PresetFileWrite, EveryWriteIsFlushedToDiskBeforeTheRename)
{
    test_helpers::ScopedTempFolder temp;
    const auto file = temp.get().getChildFile ("A.K715Preset");

    for (const auto* content : { "first", "second" })
    {
        SCOPED_TRACE (content);
        juce::StringArray flushed;
        flushedPaths = &flushed;
        const auto result = preset_file::writeIfChanged (file, juce::MemoryBlock (content, std::strlen (content)));
        flushedPaths = nullptr;

        EXPECT_EQ (result, preset_file::WriteResult::written);
        ASSERT_EQ (flushed.size(), 1);
        EXPECT_TRUE (flushed[0].startsWith (file.getFullPathName() + ".k715tmp-")) << flushed[0]; // the temporary, not yet renamed
        EXPECT_EQ (file.loadFileAsString(), content);
    }
}

#endif
