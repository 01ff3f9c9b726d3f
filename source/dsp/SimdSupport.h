#pragma once

// SSE2, which every x86-64 target has, for the loops that filter or shape the two channels of a
// stereo pair together. Every SIMD form computes exactly what its scalar form computes (no fused
// multiply-add), so the choice never changes the sound.

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define K715_HAS_SSE2 1
#else
 #define K715_HAS_SSE2 0
#endif
