#pragma once

// Second-order sections of a stereo pair stepped sample by sample, the left channel in lane 0 and
// the right in lane 1, for the loops that run a series of sections, or sections between other
// stages, over a block.

#include "SimdSupport.h"

namespace smacore
{
#if defined(__GNUC__) || defined(__clang__)
    // A vector type with the compiler's own lane-wise operators; on x86 it is SSE2's __m128d.
    using Lanes = double __attribute__ ((vector_size (16)));

    inline Lanes makeLanes (double left, double right) noexcept { return Lanes { left, right }; }
    inline double leftLane (Lanes x) noexcept { return x[0]; }
    inline double rightLane (Lanes x) noexcept { return x[1]; }
#else
    struct Lanes
    {
        double left, right;
    };

    inline Lanes makeLanes (double left, double right) noexcept { return { left, right }; }
    inline double leftLane (Lanes x) noexcept { return x.left; }
    inline double rightLane (Lanes x) noexcept { return x.right; }
    inline Lanes operator+ (Lanes x, Lanes y) noexcept { return { x.left + y.left, x.right + y.right }; }
    inline Lanes operator- (Lanes x, Lanes y) noexcept { return { x.left - y.left, x.right - y.right }; }
    inline Lanes operator* (Lanes x, Lanes y) noexcept { return { x.left * y.left, x.right * y.right }; }
#endif

    /** One second-order section of a pair in transposed direct form II: coefficients and state. */
    struct SectionPair
    {
        Lanes b0, b1, b2, a1, a2, s0, s1;
    };

    /** One section's step with separate multiplies and adds: what the scalar filter computes. */
    struct PlainStep
    {
        static Lanes run (SectionPair& section, Lanes x) noexcept
        {
            const auto y = section.b0 * x + section.s0;
            section.s0 = section.b1 * x - section.a1 * y + section.s1;
            section.s1 = section.b2 * x - section.a2 * y;
            return y;
        }
    };

#if K715_CAN_DISPATCH_FMA
    /** The step with fused multiply-adds: about half the arithmetic, each rounded once. Only for
        functions built for "fma", and called only where hasFusedMultiplyAdd() holds. */
    struct FusedStep
    {
        [[gnu::target ("fma")]] static Lanes run (SectionPair& section, Lanes x) noexcept
        {
            const auto y = _mm_fmadd_pd (section.b0, x, section.s0);
            section.s0 = _mm_fnmadd_pd (section.a1, y, _mm_fmadd_pd (section.b1, x, section.s1));
            section.s1 = _mm_fnmadd_pd (section.a2, y, _mm_mul_pd (section.b2, x));
            return y;
        }
    };

    /** Whether this processor has fused multiply-adds. */
    bool hasFusedMultiplyAdd() noexcept;
#endif

    /** x through numSections sections in turn. */
    template <typename Step>
    [[gnu::always_inline]] inline Lanes runSections (SectionPair* sections, int numSections, Lanes x) noexcept
    {
        for (int k = 0; k < numSections; ++k)
            x = Step::run (sections[k], x);

        return x;
    }
} // namespace smacore
