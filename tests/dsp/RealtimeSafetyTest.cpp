// The processing calls of the DSP blocks must neither allocate nor lock. This file counts, on the
// calling thread only and only inside a ScopedCounter, every call of the C allocation functions
// and of pthread_mutex_lock, by defining them in the test executable in front of glibc's (which
// they forward to). Outside a ScopedCounter they only forward. Left out under sanitizers, which
// replace the allocator themselves.

#include "dsp/K382.h"
#include "dsp/MDelayLine2.h"
#include "dsp/MSIIR.h"

#include "helpers/TestHelpers.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_MEMORY__)
 #define K715_SANITIZED 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define K715_SANITIZED 1
 #endif
#endif

#if defined(__linux__) && defined(__GLIBC__) && ! defined(K715_SANITIZED)
 #define K715_COUNTS_ALLOCATIONS 1

 #include <cerrno>
 #include <pthread.h>

namespace
{
    thread_local bool isCounting = false;
    thread_local long numAllocations = 0;
    thread_local long numLocks = 0;

    inline void countAllocation() noexcept
    {
        if (isCounting)
            ++numAllocations;
    }
} // namespace

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
    int __pthread_mutex_lock (pthread_mutex_t*);
    __asm__ (".symver __pthread_mutex_lock,__pthread_mutex_lock@GLIBC_2.2.5");

    void* malloc (size_t size)
    {
        countAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        countAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        countAllocation();
        return __libc_realloc (pointer, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        countAllocation();

        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        *result = __libc_memalign (alignment, size);
        return *result != nullptr || size == 0 ? 0 : ENOMEM;
    }

    void free (void* pointer)
    {
        if (pointer != nullptr)
            countAllocation();

        __libc_free (pointer);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        if (isCounting)
            ++numLocks;

        return __pthread_mutex_lock (mutex);
    }
}
#endif

namespace
{
    /** Counts allocations, frees and mutex locks on this thread while it exists. */
    class ScopedCounter
    {
    public:
        ScopedCounter()
        {
#if K715_COUNTS_ALLOCATIONS
            numAllocations = 0;
            numLocks = 0;
            isCounting = true;
#endif
        }

        ~ScopedCounter() { stop(); }

        void stop()
        {
#if K715_COUNTS_ALLOCATIONS
            isCounting = false;
#endif
        }

        long allocations() const
        {
#if K715_COUNTS_ALLOCATIONS
            return numAllocations;
#else
            return 0;
#endif
        }

        long locks() const
        {
#if K715_COUNTS_ALLOCATIONS
            return numLocks;
#else
            return 0;
#endif
        }
    };

#if K715_COUNTS_ALLOCATIONS
    constexpr bool countsAllocations = true;
#else
    constexpr bool countsAllocations = false;
#endif
} // namespace

#define K715_SKIP_WHEN_NOT_COUNTING \
    if (! countsAllocations)        \
        GTEST_SKIP() << "allocations are counted only on glibc without sanitizers"


//==============================================================================
TEST (RealtimeSafety, TheCounterSeesAllocationsAndLocks)
{
    K715_SKIP_WHEN_NOT_COUNTING;

    ScopedCounter counter;
    auto* numbers = new std::vector<int> (100);
    delete numbers;
    juce::AudioBuffer<double> buffer (2, 64);
    std::mutex mutex;
    mutex.lock();
    mutex.unlock();
    counter.stop();

    EXPECT_GE (counter.allocations(), 4);
    EXPECT_GE (counter.locks(), 1);
}

TEST (RealtimeSafety, MSIIRProcessingNeitherAllocatesNorLocks)
{
    K715_SKIP_WHEN_NOT_COUNTING;

    for (int type = 0; type < 9; ++type)
    {
        SCOPED_TRACE (type);
        MSIIR section ((MSIIR::FilterType) type);
        section.prepare ({ 48000.0, 256, 2 }, 1);
        auto buffer = test_helpers::makeSine<double> (2, 256, 440.0, 48000.0);

        ScopedCounter counter;

        for (int block = 0; block < 50; ++block)
        {
            section.setFilterFreq (block % 2 == 0 ? 1000.0f : 3000.0f, -1.0f);
            section.setQValue (0.5f + 0.1f * (float) block, -1.0f);
            section.setQGain (0.5f + 0.05f * (float) block, 2.0f);
            section.setFilterFreqRand (0.01f, 0.02f);
            section.setOffsetSmoothing (block % 3 != 0);
            section.process (buffer);
        }

        section.reset();
        counter.stop();

        EXPECT_EQ (counter.allocations(), 0);
        EXPECT_EQ (counter.locks(), 0);
    }
}

TEST (RealtimeSafety, K382RenderingNeitherAllocatesNorLocks)
{
    K715_SKIP_WHEN_NOT_COUNTING;

    stk::Stk context;
    K382 stage (context);
    stage.prepare (48000.0);

    ScopedCounter counter;

    for (int i = 0; i < 10000; ++i)
    {
        if (i % 1000 == 0)
        {
            stage.setVolume ((float) (i % 3000) / 3000.0f);
            stage.setSaturationMode (i % 2000 == 0 ? K382::stageCascade : K382::clipCascade);
            stage.setDCBlockerHpfFreq (5.0f);
        }

        auto sample = std::sin (0.01 * i);
        stage.render (sample, i % 2);
    }

    counter.stop();
    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.locks(), 0);
}

TEST (RealtimeSafety, MDelayLine2PushAndPopNeitherAllocateNorLock)
{
    K715_SKIP_WHEN_NOT_COUNTING;

    MDelayLine2 line;
    line.prepare ({ 48000.0, 256, 2 });

    ScopedCounter counter;

    for (int i = 0; i < 10000; ++i)
    {
        if (i % 1000 == 0)
            line.setDelay ((double) (i / 50));

        for (int channel = 0; channel < 3; ++channel)
        {
            line.pushSample (channel, (double) i);
            line.popSample (channel);
        }
    }

    counter.stop();
    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.locks(), 0);
}
