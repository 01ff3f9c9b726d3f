/*
 * Tests the launcher's document, web-page and process-start functions. Most tests install a
 * ScopedProgramStarter that records each requested program and argument list and reports success
 * without starting anything. That lets them check which opener is asked for and with exactly which
 * arguments. The last two tests start real processes and wait for the files those processes write.
 * A file name full of shell quoting, substitution and control characters shows that arguments
 * reach programs as single, unaltered strings.
 */
#include "helpers/TempFolder.h"
#include "platform/Launcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

namespace
{
    /** The programs and arguments the launcher asked to start, in order; nothing is started. */
    struct RecordedStarts
    {
        juce::StringArray programs;
        juce::Array<juce::StringArray> arguments;

        // Declared after the two arrays it writes to, so they are built before the starter and
        // destroyed after it (members are destroyed in reverse order). Returning true reports
        // every start as successful.
        platform::ScopedProgramStarter starter { [this] (const juce::String& program, const juce::StringArray& args) {
            programs.add (program);
            arguments.add (args);
            return true;
        } };
    };

#if JUCE_MAC
    // The opener expected on each platform; the tests compare recorded program names against it.
    const juce::String opener { "/usr/bin/open" };
#else
    const juce::String opener { "xdg-open" };
#endif

    /** A name the shell would split, expand and run pieces of. */
    const juce::String hostileName { "Guide \"EN\" $(touch pwned); `id` & 'x'.pdf" };

    juce::File makeExecutable (const juce::File& file, const juce::String& script)
    {
        // Written with "\n" line endings, since a trailing carriage return on the #! line would
        // corrupt the interpreter path; mode 0755 lets exec run it.
        file.replaceWithText (script, false, false, "\n");
        ::chmod (file.getFullPathName().toRawUTF8(), 0755);
        return file;
    }

    /** Whether the file appears within a generous wait (a detached program writes it). */
    bool appears (const juce::File& file)
    {
        // Up to 2000 checks 10 ms apart, about 20 seconds, before giving up.
        for (int i = 0; i < 2000 && ! file.existsAsFile(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        return file.existsAsFile();
    }

    /** Sets PATH for the object's lifetime. */
    class ScopedSearchPath
    {
    public:
        // Saves the current PATH before overwriting it; setenv's last argument 1 makes it replace
        // an existing value.
        explicit ScopedSearchPath (const juce::String& path)
            : previous (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
        {
            ::setenv ("PATH", path.toRawUTF8(), 1);
        }

        ~ScopedSearchPath() { ::setenv ("PATH", previous.toRawUTF8(), 1); }

    private:
        juce::String previous;
    };
} // namespace

TEST (Launcher, HandsOnlyRegularFilesToTheOpenerAsOneArgument)
{
    test_helpers::ScopedTempFolder temp;
    const auto folder = temp.get();
    const auto guide = folder.getChildFile (hostileName);
    guide.replaceWithText ("%PDF-1.4");
    const auto executable = makeExecutable (folder.getChildFile ("Guide-EN.pdf"), "#!/bin/sh\ntouch ran\n");
    const auto linkToGuide = folder.getChildFile ("link.pdf");
    ASSERT_TRUE (guide.createSymbolicLink (linkToGuide, false));
    const auto linkToFolder = folder.getChildFile ("folder link.pdf");
    ASSERT_TRUE (folder.createSymbolicLink (linkToFolder, false));
    const auto dangling = folder.getChildFile ("dangling.pdf");
    ASSERT_TRUE (folder.getChildFile ("gone.pdf").createSymbolicLink (dangling, false));
    const auto linkToDevice = folder.getChildFile ("device.pdf");
    ASSERT_TRUE (juce::File ("/dev/null").createSymbolicLink (linkToDevice, false));
    const auto fifo = folder.getChildFile ("fifo.pdf");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
    const auto subfolder = folder.getChildFile ("Guide-DE.pdf");
    ASSERT_TRUE (subfolder.createDirectory());

    struct Case
    {
        juce::File file;
        juce::File opened; // none: refused
    };

    // An executable guide is still handed to the opener, not run, and a link to the guide arrives
    // as the guide's own path, so links are resolved before opening.
    const Case cases[] {
        { guide, guide },
        { executable, executable },
        { linkToGuide, guide },
        { folder.getChildFile ("missing.pdf"), {} },
        { subfolder, {} },
        { linkToFolder, {} },
        { dangling, {} },
        { linkToDevice, {} },
        { fifo, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        RecordedStarts starts;
        // A default File marks a case the launcher must refuse.
        const auto isOpened = c.opened != juce::File();

        // Every refused case, whether missing, a folder, a link to a folder, a dangling link, a
        // device or a FIFO, reports notAFile and starts nothing.
        EXPECT_EQ (platform::openDocument (c.file), isOpened ? platform::OpenResult::opened : platform::OpenResult::notAFile);

        if (isOpened)
        {
            EXPECT_EQ (starts.programs, juce::StringArray { opener });
            ASSERT_EQ (starts.arguments.size(), 1);
            EXPECT_EQ (starts.arguments[0], juce::StringArray { c.opened.getFullPathName() });
        }
        else
        {
            EXPECT_TRUE (starts.programs.isEmpty());
        }
    }
}

TEST (Launcher, TellsAFileTheOpenerCouldNotTakeFromAMissingOne)
{
    test_helpers::ScopedTempFolder temp;
    const auto guide = temp.get().getChildFile ("guide.pdf");
    ASSERT_TRUE (guide.replaceWithText ("%PDF"));
    // The starter reports failure, so openerFailed is told apart from notAFile; a missing file
    // still gives notAFile, so the file check comes before any start.
    const platform::ScopedProgramStarter failing ([] (const juce::String&, const juce::StringArray&) { return false; });

    EXPECT_EQ (platform::openDocument (guide), platform::OpenResult::openerFailed);
    EXPECT_EQ (platform::openDocument (temp.get().getChildFile ("missing.pdf")), platform::OpenResult::notAFile);
}

TEST (Launcher, OpensOnlyHttpsAddresses)
{
    struct Case
    {
        const char* address;
        bool isOpened;
    };

    // Only https with a host is accepted; other schemes, a leading dash, a bare scheme and an
    // empty string are all refused.
    const Case cases[] {
        { "https://www.orvanell.com", true },
        { "https://www.orvanell.com/guides?lang=en&mode=dark", true },
        { "http://www.orvanell.com", false },
        { "file:///bin/sh", false },
        { "javascript:alert(1)", false },
        { "-https://www.orvanell.com", false },
        { "https://", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address);
        RecordedStarts starts;

        EXPECT_EQ (platform::openWebPage (juce::URL (c.address)), c.isOpened);
        EXPECT_EQ (starts.programs, c.isOpened ? juce::StringArray { opener } : juce::StringArray());

        if (c.isOpened)
        {
            // The address reaches the opener unchanged, query string included.
            EXPECT_EQ (starts.arguments[0], juce::StringArray { c.address });
        }
    }
}

TEST (Launcher, StartsProgramsWithTheirArgumentsUntouchedAndNoShell)
{
    test_helpers::ScopedTempFolder temp;
    const auto target = temp.get().getChildFile (hostileName);

    // touch makes exactly the file it is given; a shell would have split the name and run parts of it.
    ASSERT_TRUE (platform::startDetachedProcess ("touch", { target.getFullPathName() }));
    ASSERT_TRUE (appears (target));
    // Exactly one entry in the folder: the full name and nothing else.
    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A program that cannot be found reports false straight away rather than failing later in the
    // detached child.
    EXPECT_FALSE (platform::startDetachedProcess ("k715-no-such-program", {}));
    const auto notExecutable = temp.get().getChildFile ("plain");
    notExecutable.replaceWithText ("#!/bin/sh\n");
    // The script lacks execute permission, so starting it must also report false.
    EXPECT_FALSE (platform::startDetachedProcess (notExecutable.getFullPathName(), {}));
}

#if ! JUCE_MAC
TEST (Launcher, AGuideThatIsAProgramIsOpenedByTheDesktopOpenerNotRun)
{
    // A stand-in for the desktop's opener found through PATH records what it was given.
    test_helpers::ScopedTempFolder temp;
    const auto bin = temp.get().getChildFile ("bin");
    ASSERT_TRUE (bin.createDirectory());
    const auto record = temp.get().getChildFile ("opener-arguments");
    // The script writes the argument count and then each argument on its own line to a .part file,
    // then renames it, so appears() never sees a half-written record.
    makeExecutable (bin.getChildFile ("xdg-open"),
                    "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.getFullPathName() + ".part'\n"
                    "mv '" + record.getFullPathName() + ".part' '" + record.getFullPathName() + "'\n");
    const auto marker = temp.get().getChildFile ("ran");
    const auto guide = makeExecutable (temp.get().getChildFile ("User Guide-EN.pdf"),
                                       "#!/bin/sh\ntouch '" + marker.getFullPathName() + "'\n");
    // The temporary bin comes first so its xdg-open is found; the system folders follow so sh,
    // printf, mv and touch still resolve.
    const ScopedSearchPath path (bin.getFullPathName() + ":/usr/bin:/bin");

    ASSERT_EQ (platform::openDocument (guide), platform::OpenResult::opened);
    ASSERT_TRUE (appears (record));
    // "1" then the path: the opener got exactly one argument, the guide's full path.
    EXPECT_EQ (juce::StringArray::fromLines (record.loadFileAsString().trimEnd()),
               (juce::StringArray { "1", guide.getFullPathName() }));
    // No marker means the guide itself was never executed.
    EXPECT_FALSE (marker.exists());
}
#endif
