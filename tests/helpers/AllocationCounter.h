#pragma once

// Counts, on the calling thread only and only while a ScopedCounter exists, every call of the C
// allocation functions and of pthread_mutex_lock. The test executable defines those functions in
// front of glibc's (and forwards to them); outside a ScopedCounter they only forward. Not under
// sanitizers, which own the allocator.
//
//     K715_SKIP_WHEN_NOT_COUNTING;
//     ScopedCounter counter;
//     process();   // the code under test
//     counter.stop();
//     EXPECT_EQ (counter.allocations(), 0);

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_MEMORY__)
 #define K715_SANITIZED 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define K715_SANITIZED 1
 #endif
#endif

#if defined(__linux__) && defined(__GLIBC__) && ! defined(K715_SANITIZED)
 #define K715_COUNTS_ALLOCATIONS 1
#else
 #define K715_COUNTS_ALLOCATIONS 0
#endif

namespace test_helpers
{
    inline constexpr bool countsAllocations = K715_COUNTS_ALLOCATIONS != 0;

    /** Counts allocations, frees and mutex locks on this thread while it exists. */
    class ScopedCounter
    {
    public:
        ScopedCounter();
        ~ScopedCounter() { stop(); }

        void stop();
        long allocations() const;
        long locks() const;
    };
} // namespace test_helpers

#define K715_SKIP_WHEN_NOT_COUNTING                 \
    if (! test_helpers::countsAllocations)          \
        GTEST_SKIP() << "allocations are counted only on glibc without sanitizers"
