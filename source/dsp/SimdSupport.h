#pragma once

// SSE2, which every x86-64 target has, for the loops that filter or shape the two channels of a
// stereo pair together. The SSE2 forms compute exactly what their scalar forms compute; only a
// fused multiply-add form differs, by rounding in the last bit of a double.

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define K715_HAS_SSE2 1
#else
 #define K715_HAS_SSE2 0
#endif

// Fused multiply-add chosen at run time, where the compiler can build a function for it and the
// processor has it (x86 with GCC or Clang).
#if K715_HAS_SSE2 && (defined(__GNUC__) || defined(__clang__))
 #include <immintrin.h>
 #define K715_CAN_DISPATCH_FMA 1
#else
 #define K715_CAN_DISPATCH_FMA 0
#endif
