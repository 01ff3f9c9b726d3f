#pragma once

#include "presets/PresetManager.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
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

    /** Holds threads or forked processes until all have come, then lets them go within
        microseconds of each other. Made before the forks: its counts live in memory that they
        share. */
    class StartingGate
    {
    public:
        explicit StartingGate (int numPartiesToHold)
            : numParties (numPartiesToHold),
              memory (::mmap (nullptr, sizeof (Counts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0)),
              counts (memory != MAP_FAILED ? new (memory) Counts() : throw std::runtime_error ("no memory to share"))
        {
        }

        ~StartingGate() { ::munmap (memory, sizeof (Counts)); }

        /** Waits until every party has come. A party that never comes (it died) holds the others
            for ten seconds at most: then they go on, released apart. */
        void pass()
        {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);

            // Asleep while the parties come (a fork takes milliseconds), then spinning only for the
            // moment it takes the last sleeper to wake.
            waitForAll (counts->arrived, giveUp, [] { std::this_thread::sleep_for (std::chrono::microseconds (100)); });
            waitForAll (counts->awake, giveUp, [] { std::this_thread::yield(); });
        }

    private:
        using Count = std::atomic<int>;
        static_assert (Count::is_always_lock_free, "shared between processes");

        struct Counts
        {
            Count arrived { 0 };
            Count awake { 0 };
        };

        template <typename Pause>
        void waitForAll (Count& count, std::chrono::steady_clock::time_point giveUp, Pause pause)
        {
            count.fetch_add (1);

            while (count.load() < numParties && std::chrono::steady_clock::now() < giveUp)
                pause();
        }

        int numParties;
        void* memory;
        Counts* counts;

        JUCE_DECLARE_NON_COPYABLE (StartingGate)
    };

    enum class Parties { threads, processes };

    /** work (i) for each i below numParties, in threads or in forked processes, all released
        together by a StartingGate; what each returned (nothing for a process that did not end
        normally). */
    inline std::vector<std::optional<bool>> runReleasedTogether (int numParties, Parties parties, const std::function<bool (int)>& work)
    {
        StartingGate gate (numParties);
        std::vector<std::optional<bool>> results ((size_t) numParties);

        const auto passAndWork = [&gate, &work] (int i) {
            gate.pass();
            return work (i);
        };

        if (parties == Parties::processes)
        {
            std::vector<std::unique_ptr<ForkedWork>> children;

            for (int i = 0; i < numParties; ++i)
                children.push_back (std::make_unique<ForkedWork> ([&passAndWork, i] { return passAndWork (i); }));

            for (int i = 0; i < numParties; ++i)
                results[(size_t) i] = children[(size_t) i]->result();
        }
        else
        {
            std::vector<std::thread> threads;

            for (int i = 0; i < numParties; ++i)
                threads.emplace_back ([&passAndWork, &results, i] { results[(size_t) i] = passAndWork (i); });

            for (auto& thread : threads)
                thread.join();
        }

        return results;
    }

    /** round() numRounds times, with the number of each in the trace, until a round fails: a
        race needs many rounds to be lost, and once is enough to show. */
    inline void runRoundsUntilOneFails (int numRounds, const std::function<void()>& round)
    {
        const auto numFailures = [] { return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(); };
        const auto failuresBefore = numFailures();

        for (int i = 0; i < numRounds && numFailures() == failuresBefore; ++i)
        {
            SCOPED_TRACE ("round " + std::to_string (i));
            round();
        }
    }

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
