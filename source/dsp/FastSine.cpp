/*
 * Computes sines of a block of floats four at a time. A vector pass (AVX2 if the processor reports
 * it at run time, otherwise SSE2) evaluates the reduced-argument polynomial in double precision
 * for every lane. It stores each result rounded to float and records the indices of lanes that are
 * out of the fast range or near a rounding boundary. A scalar pass then overwrites only those
 * lanes with std::sin. Without SSE2, every lane goes through this namespace's scalar sin instead.
 */
#include "FastSine.h"

#include <algorithm>


namespace fast_sine
{
    namespace
    {
        /** Appends to hard the lanes of quad q whose bits are set in mask, without branching. */
        inline int appendLanes (int* hard, int count, int q, int mask) noexcept
        {
            // The index is always written, but count only advances for set bits, so unset lanes
            // get overwritten by the next one. Example: q = 2, mask 0b0101, count 0 writes 8, 9,
            // 10, 11 into slots 0, 1, 1, 2 and returns 2, leaving hard = {8, 10}.
            for (int lane = 0; lane < 4; ++lane)
            {
                hard[count] = 4 * q + lane;
                count += (mask >> lane) & 1;
            }

            return count;
        }

#if K715_HAS_SSE2
        /** The polynomial on every lane; returns how many lanes need sinf, listed in hard. */
        int polynomialLanesSse2 (const float* in, float* out, int numLanes, int* hard) noexcept
        {
            using namespace detail;
            auto count = 0;

            // Only whole quads are read; sinOfLanes has already rounded numLanes down to a
            // multiple of 4.
            for (int q = 0; q < numLanes / 4; ++q)
            {
                const auto x = _mm_loadu_ps (in + 4 * q);
                // low holds lanes 0 and 1 widened to double, and high holds lanes 2 and 3, because
                // SSE2 fits two doubles per register.
                const auto low = _mm_cvtps_pd (x);
                const auto high = _mm_cvtps_pd (_mm_movehl_ps (x, x));
                const auto limit = set (largestFastArgument);
                const auto lowSine = unroundedSine (low);
                const auto highSine = unroundedSine (high);
                const auto rounded = _mm_movelh_ps (_mm_cvtpd_ps (lowSine), _mm_cvtpd_ps (highSine));
                // The not-less-or-equal compare is also true when x is NaN, so NaN arguments go to
                // sinf along with those beyond 64.
                const auto lowAsk = _mm_or_pd (_mm_cmpnle_pd (magnitudeOf (low), limit), nearBoundary (lowSine, _mm_cvtps_pd (rounded)));
                const auto highAsk = _mm_or_pd (_mm_cmpnle_pd (magnitudeOf (high), limit),
                                                nearBoundary (highSine, _mm_cvtps_pd (_mm_movehl_ps (rounded, rounded))));
                // Every lane gets the polynomial result; the lanes listed in hard are overwritten
                // afterwards by sinOfLanes.
                _mm_storeu_ps (out + 4 * q, rounded);
                // Bits 0 and 1 of the mask come from low and bits 2 and 3 from high, matching the
                // lane order in the quad.
                count = appendLanes (hard, count, q, _mm_movemask_pd (lowAsk) | (_mm_movemask_pd (highAsk) << 2));
            }

            return count;
        }
#endif

#if K715_HAS_AVX2_PATH
        // The same steps on four doubles at once; without FMA, so every lane matches the scalar
        // result exactly.
        K715_TARGET_AVX2 int polynomialLanesAvx2 (const float* in, float* out, int numLanes, int* hard) noexcept
        {
            using namespace detail;
            const auto signBit = _mm256_set1_pd (-0.0);
            auto count = 0;

            for (int q = 0; q < numLanes / 4; ++q)
            {
                const auto x = _mm256_cvtps_pd (_mm_loadu_ps (in + 4 * q));

                // The shift rounds x / pi to the nearest integer k with ties to even; the low bit
                // of shifted is then k's parity.
                const auto shifted = _mm256_add_pd (_mm256_mul_pd (x, _mm256_set1_pd (inversePi)), _mm256_set1_pd (roundingShift));
                const auto k = _mm256_sub_pd (shifted, _mm256_set1_pd (roundingShift));
                auto r = _mm256_sub_pd (x, _mm256_mul_pd (k, _mm256_set1_pd (piHigh)));
                r = _mm256_sub_pd (r, _mm256_mul_pd (k, _mm256_set1_pd (piMiddle)));
                r = _mm256_sub_pd (r, _mm256_mul_pd (k, _mm256_set1_pd (piLow)));

                const auto* c = coefficients;
                const auto z = _mm256_mul_pd (r, r);
                const auto z2 = _mm256_mul_pd (z, z);
                const auto z4 = _mm256_mul_pd (z2, z2);
                const auto z8 = _mm256_mul_pd (z4, z4);
                const auto q0 = _mm256_add_pd (_mm256_set1_pd (c[8]), _mm256_mul_pd (_mm256_set1_pd (c[7]), z));
                const auto q1 = _mm256_add_pd (_mm256_set1_pd (c[6]), _mm256_mul_pd (_mm256_set1_pd (c[5]), z));
                const auto q2 = _mm256_add_pd (_mm256_set1_pd (c[4]), _mm256_mul_pd (_mm256_set1_pd (c[3]), z));
                const auto q3 = _mm256_add_pd (_mm256_set1_pd (c[2]), _mm256_mul_pd (_mm256_set1_pd (c[1]), z));
                const auto t0 = _mm256_add_pd (q0, _mm256_mul_pd (q1, z2));
                const auto t1 = _mm256_add_pd (q2, _mm256_mul_pd (q3, z2));
                const auto p = _mm256_add_pd (_mm256_add_pd (t0, _mm256_mul_pd (t1, z4)), _mm256_mul_pd (_mm256_set1_pd (c[0]), z8));
                auto s = _mm256_add_pd (r, _mm256_mul_pd (_mm256_mul_pd (r, z), p));
                // Bit 0 of shifted, shifted up to the sign bit, negates the sine when k is odd, as
                // sin (x) = (-1)^k sin (x - k pi).
                s = _mm256_xor_pd (s, _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_castpd_si256 (shifted), 63)));

                const auto rounded = _mm256_cvtpd_ps (s);
                const auto roundedMagnitude = _mm256_andnot_pd (signBit, _mm256_cvtps_pd (rounded));
                const auto binade = _mm256_and_pd (roundedMagnitude, _mm256_castsi256_pd (_mm256_set1_epi64x ((long long) exponentBits)));
                const auto boundaryLimit = _mm256_mul_pd (binade, _mm256_set1_pd ((0.5 - boundaryMargin) * unitPerBinade));
                const auto residual = _mm256_andnot_pd (signBit, _mm256_sub_pd (s, _mm256_cvtps_pd (rounded)));
                // A lane goes to sinf if |x| exceeds 64 or is NaN (unordered compare), if its
                // residual passes the boundary limit, or if the rounded value is 0 or a power of
                // two. These are the same tests as isNearBoundary.
                const auto ask = _mm256_or_pd (_mm256_or_pd (_mm256_cmp_pd (_mm256_andnot_pd (signBit, x), _mm256_set1_pd (largestFastArgument), _CMP_NLE_UQ),
                                                             _mm256_cmp_pd (residual, boundaryLimit, _CMP_GT_OQ)),
                                               _mm256_cmp_pd (roundedMagnitude, binade, _CMP_EQ_OQ));
                _mm_storeu_ps (out + 4 * q, rounded);
                count = appendLanes (hard, count, q, _mm256_movemask_pd (ask));
            }

            return count;
        }
#endif
    } // namespace

    void sinOfLanes (const float* in, float* out, int numLanes) noexcept
    {
        // Clamps to maxLanes and rounds down to a multiple of 4, so 10 gives 8 and 300 gives 256.
        // Lanes past that are left unwritten.
        numLanes = std::min (numLanes, maxLanes) & ~3;
#if K715_HAS_SSE2
        int hard[maxLanes + 4];
 #if K715_HAS_AVX2_PATH
        const auto count = simd_support::processorHasAvx2() ? polynomialLanesAvx2 (in, out, numLanes, hard) : polynomialLanesSse2 (in, out, numLanes, hard);
 #else
        const auto count = polynomialLanesSse2 (in, out, numLanes, hard);
 #endif

        // std::sin on a float uses the float overload, so these lanes get sinf's own result.
        for (int i = 0; i < count; ++i)
            out[hard[i]] = std::sin (in[hard[i]]);
#else
        // Unqualified sin here resolves to fast_sine::sin, the scalar form, which makes its own
        // sinf fallback per value.
        for (int i = 0; i < numLanes; ++i)
            out[i] = sin (in[i]);
#endif
    }
} // namespace fast_sine
