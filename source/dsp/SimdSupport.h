#pragma once

// What the DSP blocks may use beyond plain C++: SSE2 at compile time (every x86-64 target has
// it), AVX2 at run time, for the few loops that have a four-wide form. Every SIMD form computes
// exactly what its scalar form computes (no fused multiply-add), so the choice never changes the
// sound.

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define K715_HAS_SSE2 1
#else
 #define K715_HAS_SSE2 0
#endif

#if K715_HAS_SSE2 && (defined(__GNUC__) || defined(__clang__))
 #include <immintrin.h>
 #define K715_HAS_AVX2_PATH 1
 #define K715_TARGET_AVX2 __attribute__ ((target ("avx2")))
#else
 #define K715_HAS_AVX2_PATH 0
 #define K715_TARGET_AVX2
#endif

namespace simd_support
{
    /** True when the processor runs AVX2 (checked once, at start-up). */
    bool processorHasAvx2() noexcept;
} // namespace simd_support
