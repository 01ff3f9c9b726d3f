#include "Launcher.h"

#include "FileAccess.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utility>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform
{
    namespace
    {
        // macOS has `open` in a fixed place; on Linux the desktop's opener is found through PATH.
       #if JUCE_MAC
        const juce::String desktopOpener { "/usr/bin/open" };
       #else
        const juce::String desktopOpener { "xdg-open" };
       #endif

        ProgramStarter& currentStarter()
        {
            static ProgramStarter starter = startDetachedProcess;
            return starter;
        }

        bool startProgram (const juce::String& program, const juce::StringArray& arguments)
        {
            const auto& starter = currentStarter();
            return starter != nullptr && starter (program, arguments);
        }

        bool isExecutableFile (const juce::String& path)
        {
            struct stat info {};
            return ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode) && ::access (path.toRawUTF8(), X_OK) == 0;
        }

        /** The program's path: as given when it holds a slash, else the first match in PATH. */
        juce::String findProgram (const juce::String& program)
        {
            if (program.containsChar ('/'))
                return isExecutableFile (program) ? program : juce::String();

            const auto searchPath = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");

            for (const auto& folder : juce::StringArray::fromTokens (searchPath, ":", {}))
                if (folder.startsWithChar ('/') && isExecutableFile (folder + "/" + program))
                    return folder + "/" + program;

            return {};
        }
    } // namespace

    OpenResult openDocument (const juce::File& file)
    {
        const auto target = findWriteTarget (file);

        if (! target.has_value() || ! target->exists || ! target->isRegular)
            return OpenResult::notAFile;

        // The file the checks saw, even when the link is changed afterwards; a full path never
        // starts with '-', so the opener cannot take it for an option.
        return startProgram (desktopOpener, { target->file.getFullPathName() }) ? OpenResult::opened
                                                                                 : OpenResult::openerFailed;
    }

    bool openWebPage (const juce::URL& url)
    {
        if (! url.getScheme().equalsIgnoreCase ("https") || url.getDomain().isEmpty())
            return false;

        return startProgram (desktopOpener, { url.toString (true) });
    }

    bool startDetachedProcess (const juce::String& program, const juce::StringArray& arguments)
    {
        const auto path = findProgram (program).toStdString();

        if (path.empty())
            return false;

        // Everything the children need is made before forking: between fork and exec this
        // process (a host with many threads) may only make async-signal-safe calls.
        std::vector<std::string> argumentTexts { program.toStdString() };

        for (const auto& argument : arguments)
            argumentTexts.push_back (argument.toStdString());

        std::vector<char*> argv;

        for (auto& text : argumentTexts)
            argv.push_back (text.data());

        argv.push_back (nullptr);

        const auto child = ::fork();

        if (child < 0)
            return false;

        if (child == 0)
        {
            // The grandchild runs the program; this child ends at once, so the program belongs to
            // init, which reaps it, and the host never has a zombie or a signal from it.
            ::setsid();
            const auto grandchild = ::fork();

            if (grandchild == 0)
            {
                ::execve (path.c_str(), argv.data(), environ);
                ::_exit (127);
            }

            ::_exit (grandchild < 0 ? 1 : 0);
        }

        int status = 0;

        while (::waitpid (child, &status, 0) < 0)
            if (errno != EINTR)
                return errno == ECHILD; // a host that ignores SIGCHLD has its children reaped for it

        return WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }

    ScopedProgramStarter::ScopedProgramStarter (ProgramStarter starter)
        : previous (std::exchange (currentStarter(), std::move (starter)))
    {
    }

    ScopedProgramStarter::~ScopedProgramStarter()
    {
        currentStarter() = std::move (previous);
    }
} // namespace platform
