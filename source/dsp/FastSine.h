#pragma once

#include "SimdSupport.h"

#include <bit>
#include <cmath>
#include <cstdint>


/** The sine of a single-precision value for the saturation stages, with the C library's sinf
    result at a fraction of its cost.

    The argument is reduced by the nearest multiple of pi, a Taylor polynomial of degree 19 gives
    the sine in double precision (error below 3e-16 on [-pi/2, pi/2]), and the result is rounded
    once to single precision. A sinf that is exact to within 1/16 of a unit in the last place
    before its own rounding (a typical one is within 0.05, 0.55 after it) rounds to the same value
    unless the exact sine lies within 1/16 unit of a rounding boundary; there, and beyond
    |x| = 64, sinf itself is called. So the output is sinf's, and the chain downstream sees the
    same bits as with sinf (the saturation path of TIBO amplifies single-precision rounding, so a
    sine that differed by one unit would show there). The batch form gives every lane exactly the
    scalar result. */
namespace fast_sine
{
    inline constexpr double largestFastArgument = 64.0;

    namespace detail
    {
        inline constexpr double inversePi = 0.3183098861837907;
        inline constexpr double roundingShift = 6755399441055744.0; // 1.5 x 2^52

        // pi in three parts; the first two have 30 significant bits, so k x part is exact for the
        // |k| <= 21 that |x| <= 64 needs.
        inline constexpr double piHigh = 3.1415926553308964;
        inline constexpr double piMiddle = -1.7411031384001463e-09;
        inline constexpr double piLow = -7.00686879617986e-19;

        // (-1)^n / (2n + 3)!, n = 8 ... 0: sin r = r + r^3 (c0 + r^2 (c1 + ...)).
        inline constexpr double coefficients[] {
            -1.0 / 121645100408832000.0, 1.0 / 355687428096000.0, -1.0 / 1307674368000.0,
            1.0 / 6227020800.0, -1.0 / 39916800.0, 1.0 / 362880.0, -1.0 / 5040.0, 1.0 / 120.0, -1.0 / 6.0
        };

        /** Distance to a rounding boundary, in units in the last place, below which sinf is asked. */
        inline constexpr double boundaryMargin = 1.0 / 16.0;
        inline constexpr double unitPerBinade = 1.0 / 8388608.0; // 2^-23
        inline constexpr std::uint64_t exponentBits = 0x7ff0000000000000ull;

        /** The sine of r, |r| <= pi/2 (plus rounding). The polynomial in r^2 runs in Estrin's
            order, which shortens the chain of dependent operations to a third of Horner's. */
        inline double reducedSine (double r) noexcept
        {
            const auto* c = coefficients;
            const auto z = r * r, z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
            const auto q0 = c[8] + c[7] * z, q1 = c[6] + c[5] * z, q2 = c[4] + c[3] * z, q3 = c[2] + c[1] * z;
            const auto t0 = q0 + q1 * z2, t1 = q2 + q3 * z2;
            const auto p = (t0 + t1 * z4) + c[0] * z8;
            return r + r * z * p;
        }

        /** True when s (double) lies too close to a boundary between rounded values for its
            single-precision rounding rounded to be sure to equal sinf's, or when rounded is 0 or a
            power of two (where the boundary below is nearer). */
        inline bool isNearBoundary (double s, float rounded) noexcept
        {
            const auto magnitude = std::abs ((double) rounded);
            const auto binade = std::bit_cast<double> (std::bit_cast<std::uint64_t> (magnitude) & exponentBits);
            const auto unit = binade * unitPerBinade;
            return std::abs (s - (double) rounded) > (0.5 - boundaryMargin) * unit || magnitude == binade;
        }
    } // namespace detail

    /** sin (x), rounded to single precision. */
    inline float sin (float x) noexcept
    {
        using namespace detail;

        if (! (std::abs ((double) x) <= largestFastArgument))
            return std::sin (x);

        const auto n = (long long) std::nearbyint ((double) x * inversePi); // ties to even
        const auto k = (double) n;
        const auto r = (((double) x - k * piHigh) - k * piMiddle) - k * piLow;
        const auto s = reducedSine (r) * ((n & 1) != 0 ? -1.0 : 1.0);
        const auto rounded = (float) s;
        return isNearBoundary (s, rounded) ? std::sin (x) : rounded;
    }

    /** out[i] = sin (in[i]) for numLanes values (numLanes a multiple of 4, at most maxLanes): the
        polynomial for all of them at once (AVX2 where the processor has it), then sinf for the
        few near a rounding boundary. */
    void sinOfLanes (const float* in, float* out, int numLanes) noexcept;
    inline constexpr int maxLanes = 256;

#if K715_HAS_SSE2
    namespace detail
    {
        inline __m128d set (double value) noexcept { return _mm_set1_pd (value); }
        inline __m128d magnitudeOf (__m128d x) noexcept { return _mm_andnot_pd (_mm_set1_pd (-0.0), x); }

        /** reducedSine of x reduced by the nearest multiple of pi, with the sign of that
            multiple's parity, in both lanes (|x| <= 64). */
        inline __m128d unroundedSine (__m128d x) noexcept
        {
            // Adding and taking away 1.5 x 2^52 rounds to the nearest integer, ties to even; k's
            // parity is then the lowest bit of the sum.
            const auto shifted = _mm_add_pd (_mm_mul_pd (x, set (inversePi)), set (roundingShift));
            const auto k = _mm_sub_pd (shifted, set (roundingShift));
            auto r = _mm_sub_pd (x, _mm_mul_pd (k, set (piHigh)));
            r = _mm_sub_pd (r, _mm_mul_pd (k, set (piMiddle)));
            r = _mm_sub_pd (r, _mm_mul_pd (k, set (piLow)));

            const auto* c = coefficients;
            const auto z = _mm_mul_pd (r, r);
            const auto z2 = _mm_mul_pd (z, z);
            const auto z4 = _mm_mul_pd (z2, z2);
            const auto z8 = _mm_mul_pd (z4, z4);
            const auto q0 = _mm_add_pd (set (c[8]), _mm_mul_pd (set (c[7]), z));
            const auto q1 = _mm_add_pd (set (c[6]), _mm_mul_pd (set (c[5]), z));
            const auto q2 = _mm_add_pd (set (c[4]), _mm_mul_pd (set (c[3]), z));
            const auto q3 = _mm_add_pd (set (c[2]), _mm_mul_pd (set (c[1]), z));
            const auto t0 = _mm_add_pd (q0, _mm_mul_pd (q1, z2));
            const auto t1 = _mm_add_pd (q2, _mm_mul_pd (q3, z2));
            const auto p = _mm_add_pd (_mm_add_pd (t0, _mm_mul_pd (t1, z4)), _mm_mul_pd (set (c[0]), z8));
            const auto s = _mm_add_pd (r, _mm_mul_pd (_mm_mul_pd (r, z), p));

            // Odd k flips the sign: bit 0 of k moved to bit 63.
            const auto oddSign = _mm_slli_epi64 (_mm_castpd_si128 (shifted), 63);
            return _mm_xor_pd (s, _mm_castsi128_pd (oddSign));
        }

        /** The lanes of isNearBoundary (s, rounded), as a mask. */
        inline __m128d nearBoundary (__m128d s, __m128d rounded) noexcept
        {
            const auto magnitude = magnitudeOf (rounded);
            const auto binade = _mm_and_pd (magnitude, _mm_castsi128_pd (_mm_set1_epi64x ((long long) exponentBits)));
            const auto limit = _mm_mul_pd (binade, set ((0.5 - boundaryMargin) * unitPerBinade));
            return _mm_or_pd (_mm_cmpgt_pd (magnitudeOf (_mm_sub_pd (s, rounded)), limit), _mm_cmpeq_pd (magnitude, binade));
        }
    } // namespace detail

#endif
} // namespace fast_sine
