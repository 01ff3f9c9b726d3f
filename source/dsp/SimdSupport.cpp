/*
 * Checks once, during static initialisation, whether the processor has AVX2, and afterwards
 * answers from that stored result.
 */
#include "SimdSupport.h"

namespace simd_support
{
    namespace
    {
        const bool hasAvx2 = [] {
#if K715_HAS_AVX2_PATH
            __builtin_cpu_init();
            return __builtin_cpu_supports ("avx2") != 0;
#else
            return false;
#endif
        }();
    } // namespace

    bool processorHasAvx2() noexcept { return hasAvx2; }
} // namespace simd_support
