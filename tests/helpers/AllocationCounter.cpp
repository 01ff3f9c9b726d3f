/*
 * Replaces the C allocation functions and pthread_mutex_lock with versions that forward to glibc's
 * internal entry points and, while the calling thread's flag is set, bump that thread's counters.
 * ScopedCounter's constructor zeroes the counters and sets the flag, stop clears it, and
 * allocations and locks read the counters; without counting support they return zero.
 */
#include "helpers/AllocationCounter.h"

#if K715_COUNTS_ALLOCATIONS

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

        // Alignment must be a multiple of the pointer size and a power of two: with 8-byte
        // pointers, 24 passes the first test but 24 & 23 is 16, so EINVAL is returned.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        *result = __libc_memalign (alignment, size);
        // A null result for a zero size still counts as success.
        return *result != nullptr || size == 0 ? 0 : ENOMEM;
    }

    void free (void* pointer)
    {
        // Freeing null is not counted.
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


namespace test_helpers
{
    ScopedCounter::ScopedCounter()
    {
#if K715_COUNTS_ALLOCATIONS
        // The counters are zeroed before the flag is set, so counts from an earlier counter on
        // this thread do not carry over.
        numAllocations = 0;
        numLocks = 0;
        isCounting = true;
#endif
    }

    void ScopedCounter::stop()
    {
#if K715_COUNTS_ALLOCATIONS
        isCounting = false;
#endif
    }

    long ScopedCounter::allocations() const
    {
#if K715_COUNTS_ALLOCATIONS
        return numAllocations;
#else
        return 0;
#endif
    }

    long ScopedCounter::locks() const
    {
#if K715_COUNTS_ALLOCATIONS
        return numLocks;
#else
        return 0;
#endif
    }
} // namespace test_helpers
