#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Opening documents and web pages with the desktop's own programs. JUCE's openDocument hands the
    path to a shell and runs any executable file itself; here the desktop's opener gets the path or
    address as one argument of its own, and only regular files and web addresses are handed over.

    Note: message thread only (the starter is not guarded). */
namespace platform
{
    /** Starts program (a path, or a name looked up in PATH) with arguments, each handed over as
        one argument, never through a shell; true when it started. */
    using ProgramStarter = std::function<bool (const juce::String& program, const juce::StringArray& arguments)>;

    enum class OpenResult
    {
        opened,
        notAFile,     // missing, a directory, a device, or a link that leads to none of them
        openerFailed  // the file is there, but the desktop's opener could not be started
    };

    /** Opens a regular file (also behind links) with the desktop's viewer for its type. Nothing is
        started for anything but a regular file. */
    OpenResult openDocument (const juce::File& file);

    /** Opens an https address in the desktop's browser; any other scheme is refused (false). */
    bool openWebPage (const juce::URL& url);

    /** The default starter: program detached from this process (a session of its own, reaped
        here), so it outlives the host and leaves no zombie behind. False when the program is not
        found or cannot be started. */
    bool startDetachedProcess (const juce::String& program, const juce::StringArray& arguments);

    /** Makes openDocument and openWebPage use starter instead of starting programs, for the
        object's lifetime (tests). */
    class ScopedProgramStarter
    {
    public:
        explicit ScopedProgramStarter (ProgramStarter starter);
        ~ScopedProgramStarter();

    private:
        ProgramStarter previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedProgramStarter)
    };
} // namespace platform
