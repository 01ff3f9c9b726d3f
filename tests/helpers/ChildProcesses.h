#pragma once

#include "presets/PresetManager.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

/** Work in forked child processes, for what only another process can do: hold an inter-process
    lock, race this one, or run with other limits or another user. A child runs only the given work
    (no test assertions) and ends with _exit. */
namespace test_helpers
{
    /** work, started in a child process at once; result() waits for it. */
    class ForkedWork
    {
    public:
        explicit ForkedWork (const std::function<bool()>& work) : child (::fork())
        {
            if (child == 0)
                ::_exit (work() ? 0 : 1);
        }

        ~ForkedWork() { result(); }

        /** What work returned; nothing when the child could not start or did not end normally. */
        std::optional<bool> result()
        {
            if (child > 0)
            {
                int status = 0;
                outcome = ::waitpid (child, &status, 0) == child && WIFEXITED (status) ? std::optional (WEXITSTATUS (status) == 0)
                                                                                     : std::nullopt;
                child = -1;
            }

            return outcome;
        }

    private:
        pid_t child;
        std::optional<bool> outcome;

        JUCE_DECLARE_NON_COPYABLE (ForkedWork)
    };

    /** Another process holding a presets folder's inter-process lock for the object's lifetime. */
    class LockHeldByAnotherProcess
    {
    public:
        explicit LockHeldByAnotherProcess (const juce::File& folder)
        {
            const auto lockName = ScopedPresetFolderLock::lockNameFor (folder);
            int toChild[2], fromChild[2];

            if (::pipe (toChild) != 0 || ::pipe (fromChild) != 0)
                return;

            child = ::fork();

            if (child == 0)
            {
                ::close (toChild[1]);
                ::close (fromChild[0]);
                juce::InterProcessLock lock (lockName);
                char isLocked = lock.enter (0) ? 1 : 0;
                [[maybe_unused]] const auto numWritten = ::write (fromChild[1], &isLocked, 1);
                [[maybe_unused]] const auto numRead = ::read (toChild[0], &isLocked, 1); // until the parent closes its end
                ::_exit (0);
            }

            ::close (toChild[0]);
            ::close (fromChild[1]);
            release = toChild[1];
            char isLocked = 0;
            isHolding = child > 0 && ::read (fromChild[0], &isLocked, 1) == 1 && isLocked == 1;
            ::close (fromChild[0]);
        }

        ~LockHeldByAnotherProcess()
        {
            ::close (release);

            if (child > 0)
                ::waitpid (child, nullptr, 0);
        }

        bool isHolding = false;

    private:
        pid_t child = -1;
        int release = -1;

        JUCE_DECLARE_NON_COPYABLE (LockHeldByAnotherProcess)
    };
} // namespace test_helpers
