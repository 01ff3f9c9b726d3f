#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

// ctest runs test processes in parallel; each must get a folder of its own even when they all
// ask at the same moment (threads stand in for the processes here).
TEST (ScopedTempFolder, FoldersMadeAtTheSameMomentAreDistinctAndOwnedByTheirMaker)
{
    constexpr int numThreads = 8, foldersPerThread = 20;
    std::atomic<int> waiting { numThreads };
    std::vector<std::vector<juce::String>> paths (numThreads);
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&, t] {
            --waiting;
            while (waiting.load() > 0) {}

            std::vector<std::unique_ptr<test_helpers::ScopedTempFolder>> folders;

            for (int i = 0; i < foldersPerThread; ++i)
            {
                folders.push_back (std::make_unique<test_helpers::ScopedTempFolder>());
                paths[(size_t) t].push_back (folders.back()->get().getFullPathName());
            }
        });
    }

    for (auto& thread : threads)
        thread.join();

    std::set<juce::String> distinct;

    for (const auto& list : paths)
        distinct.insert (list.begin(), list.end());

    EXPECT_EQ (distinct.size(), (size_t) (numThreads * foldersPerThread));

    for (const auto& path : distinct)
        EXPECT_FALSE (juce::File (path).exists()) << path; // removed with its owner
}
