// Compiled without floating-point contraction (cmake/Layers.cmake): every multiply-add below is
// fused or not exactly as written.

#include "SineLanes.h"

#include "FloatBits.h"
#include "SimdSupport.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace sine_lanes
{
namespace
{
    // The reduction: n = round (x * 2 / pi) through a float-to-int conversion of x * 2^24 * 2 / pi,
    // then x - n * pi / 2.
    constexpr double twoOverPiScaled = 0x1.45F306DC9C883p+23;
    constexpr double halfPi = 0x1.921FB54442D18p0;

    // cos (x) ~ c0 + c1 x^2 + c2 x^4 + c3 x^6 + c4 x^8, sin (x) ~ x + s1 x^3 + s2 x^5 + s3 x^7.
    constexpr double c0 = 0x1p0, c1 = -0x1.ffffffd0c621cp-2, c2 = 0x1.55553e1068f19p-5,
                     c3 = -0x1.6c087e89a359dp-10, c4 = 0x1.99343027bf8c3p-16;
    constexpr double s1 = -0x1.555545995a603p-3, s2 = 0x1.1107605230bc4p-7, s3 = -0x1.994eb3774cf24p-13;

    // Magnitudes (as float bits) below which the sine is the input, and from which the C library
    // takes another reduction (and infinities and NaN theirs).
    constexpr std::int32_t unchangedBelowBits = 0x39800000; // 2^-12
    constexpr std::int32_t libraryFromBits = 0x42F00000;    // 120

    // Below this magnitude the quadrant is 0: x itself goes into the sine polynomial.
    constexpr std::int32_t noReductionBelowBits = 0x3F400000; // 0.75

    constexpr int groupSize = 4;

    /** Replaces the lanes of out whose input is out of the vector form's range by the library's
        sines of inputs. */
    void libraryLanes (const float* inputs, float* out, int laneMask) noexcept
    {
        for (int lane = 0; lane < groupSize; ++lane)
            if ((laneMask & (1 << lane)) != 0)
                out[lane] = std::sin (inputs[lane]);
    }

    /** Runs Group::run (four inputs to four sines, returning the mask of lanes left to the
        library) over whole groups, then over the rest through a padded group. in may be out. */
    template <typename Group>
    [[gnu::always_inline]] inline void runGroups (const float* in, float* out, int numValues) noexcept
    {
        auto i = 0;

        for (; i + groupSize <= numValues; i += groupSize)
        {
            float inputs[groupSize];

            if (const auto laneMask = Group::run (in + i, out + i, inputs); laneMask != 0)
                libraryLanes (inputs, out + i, laneMask);
        }

        if (i < numValues)
        {
            float padded[groupSize] {}, sines[groupSize], inputs[groupSize];
            const auto rest = numValues - i;
            std::memcpy (padded, in + i, sizeof (float) * (size_t) rest);

            if (const auto laneMask = Group::run (padded, sines, inputs); laneMask != 0)
                libraryLanes (inputs, sines, laneMask);

            std::memcpy (out + i, sines, sizeof (float) * (size_t) rest);
        }
    }

#if K715_CAN_DISPATCH_FMA
    /** The sine polynomial of four lanes that need no reduction (quadrant 0), fused. */
    [[gnu::target ("avx2,fma")]] inline __m256d fourSinesNearZero (__m256d x) noexcept
    {
        const auto x2 = _mm256_mul_pd (x, x);
        const auto x3 = _mm256_mul_pd (x, x2);
        const auto sinHigh = _mm256_fmadd_pd (x2, _mm256_set1_pd (s3), _mm256_set1_pd (s2));
        const auto x7 = _mm256_mul_pd (x3, x2);
        const auto sinLow = _mm256_fmadd_pd (x3, _mm256_set1_pd (s1), x);
        return _mm256_fmadd_pd (x7, sinHigh, sinLow);
    }

    /** The reduction and both polynomials of four lanes, fused. */
    /** The cosine polynomial of four lanes, fused. */
    [[gnu::target ("avx2,fma")]] inline __m256d fourCosines (__m256d x) noexcept
    {
        const auto x2 = _mm256_mul_pd (x, x);
        const auto x4 = _mm256_mul_pd (x2, x2);
        const auto cosHigh = _mm256_fmadd_pd (x2, _mm256_set1_pd (c4), _mm256_set1_pd (c3));
        const auto cosLow = _mm256_fmadd_pd (x2, _mm256_set1_pd (c1), _mm256_set1_pd (c0));
        const auto x6 = _mm256_mul_pd (x4, x2);
        const auto cosMid = _mm256_fmadd_pd (x4, _mm256_set1_pd (c2), cosLow);
        return _mm256_fmadd_pd (x6, cosHigh, cosMid);
    }

    /** The reduction and the polynomial of each lane's quadrant, fused: only one of the two
        when the four lanes' quadrants are all even or all odd. */
    [[gnu::target ("avx2,fma")]] inline __m256d fourSines (__m256d y) noexcept
    {
        const auto scaled = _mm256_mul_pd (y, _mm256_set1_pd (twoOverPiScaled));
        const auto q = _mm_srai_epi32 (_mm_add_epi32 (_mm256_cvttpd_epi32 (scaled), _mm_set1_epi32 (0x800000)), 24);
        const auto x = _mm256_fnmadd_pd (_mm256_cvtepi32_pd (q), _mm256_set1_pd (halfPi), y);

        const auto quadrants = _mm256_cvtepi32_epi64 (q);
        const auto one = _mm256_set1_epi64x (1);
        const auto odd = _mm256_castsi256_pd (_mm256_cmpeq_epi64 (_mm256_and_si256 (quadrants, one), one));
        const auto sign = _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_and_si256 (quadrants, _mm256_set1_epi64x (2)), 62));
        const auto oddLanes = _mm256_movemask_pd (odd);

        const auto result = oddLanes == 0 ? fourSinesNearZero (x)
                          : oddLanes == 0xF ? fourCosines (x)
                                            : _mm256_blendv_pd (fourSinesNearZero (x), fourCosines (x), odd);
        return _mm256_xor_pd (result, sign);
    }

    struct FourLaneFusedGroup
    {
        /** Four sines into out. Returns the mask of the lanes left to the library, whose inputs
            are then in inputs. */
        [[gnu::target ("avx2,fma")]] static int run (const float* in, float* out, float* inputs) noexcept
        {
            const auto y = _mm_loadu_ps (in);
            const auto magnitude = _mm_and_si128 (_mm_castps_si128 (y), _mm_set1_epi32 (0x7FFFFFFF));
            const auto keep = _mm_cmplt_epi32 (magnitude, _mm_set1_epi32 (unchangedBelowBits));

            if (_mm_movemask_ps (_mm_castsi128_ps (keep)) == 0xF)
            {
                _mm_storeu_ps (out, y);
                return 0;
            }

            const auto nearZero = _mm_movemask_ps (_mm_castsi128_ps (_mm_cmplt_epi32 (magnitude, _mm_set1_epi32 (noReductionBelowBits)))) == 0xF;
            const auto sines = _mm256_cvtpd_ps (nearZero ? fourSinesNearZero (_mm256_cvtps_pd (y)) : fourSines (_mm256_cvtps_pd (y)));
            _mm_storeu_ps (out, _mm_blendv_ps (sines, y, _mm_castsi128_ps (keep)));

            if (nearZero)
                return 0;

            const auto laneMask = _mm_movemask_ps (_mm_castsi128_ps (_mm_cmplt_epi32 (magnitude, _mm_set1_epi32 (libraryFromBits)))) ^ 0xF;

            if (laneMask != 0)
                _mm_storeu_ps (inputs, y);

            return laneMask;
        }
    };

    /** Four sines of inputs below 0.75 into out, each below 2^-12 the input itself. */
    struct FourLaneNearZeroGroup
    {
        [[gnu::target ("avx2,fma")]] static int run (const float* in, float* out, float*) noexcept
        {
            const auto y = _mm_loadu_ps (in);
            const auto magnitude = _mm_and_si128 (_mm_castps_si128 (y), _mm_set1_epi32 (0x7FFFFFFF));
            const auto keep = _mm_cmplt_epi32 (magnitude, _mm_set1_epi32 (unchangedBelowBits));
            const auto sines = _mm256_cvtpd_ps (fourSinesNearZero (_mm256_cvtps_pd (y)));
            _mm_storeu_ps (out, _mm_blendv_ps (sines, y, _mm_castsi128_ps (keep)));
            return 0;
        }
    };

    [[gnu::target ("avx2,fma"), gnu::flatten]] void fourLanesFused (const float* in, float* out, int numValues) noexcept
    {
        if (numValues <= 0)
            return;

        // The largest magnitude first: an array that lies wholly below 2^-12 is its own sine, and
        // one wholly below 0.75 needs neither the reduction nor the checks of each group.
        const auto largest = float_bits::largestMagnitude (in, numValues);

        if (largest < (std::uint32_t) unchangedBelowBits)
        {
            if (in != out)
                std::memmove (out, in, sizeof (float) * (size_t) numValues);
        }
        else if (largest < (std::uint32_t) noReductionBelowBits)
        {
            runGroups<FourLaneNearZeroGroup> (in, out, numValues);
        }
        else
        {
            runGroups<FourLaneFusedGroup> (in, out, numValues);
        }
    }
#endif

    // Inputs on which the fused and the unfused builds of the C library's sinf differ, then a
    // spread over the vector form's range, both signs.
    constexpr float telltales[] { 0x1.ab6152p+5f, 0x1.46b80ep+6f, 0x1.46ba88p+6f, 0x1.52e6cp+6f, 0x1.9eb0a8p+6f, 0x1.d0f4aap+6f };

    bool agreesWithLibrary (Method method)
    {
        constexpr int spreadLength = 4096;
        std::vector<float> inputs;
        const auto addBothSigns = [&inputs] (float value) {
            inputs.push_back (value);
            inputs.push_back (-value);
        };

        for (const auto value : telltales)
            addBothSigns (value);

        for (int i = 0; i < spreadLength; ++i)
            addBothSigns (std::ldexp (1.0f + (float) i / spreadLength, i % 19 - 12) * 0.9f); // 2^-12 up to 2^7

        std::vector<float> sines (inputs.size());
        sinOf (method, inputs.data(), sines.data(), (int) inputs.size());

        for (size_t i = 0; i < inputs.size(); ++i)
        {
            const auto expected = std::sin (inputs[i]);

            if (std::memcmp (&expected, &sines[i], sizeof (float)) != 0)
                return false;
        }

        return true;
    }

    Method choose() noexcept
    {
        return matchesLibrary (Method::fourLanesFused) ? Method::fourLanesFused : Method::library;
    }

    const Method chosen = choose();
} // namespace

//==============================================================================
bool isAvailable (Method method) noexcept
{
    switch (method)
    {
        case Method::library:
            return true;
        case Method::fourLanesFused:
#if K715_CAN_DISPATCH_FMA
            __builtin_cpu_init(); // may run before the constructors that would call it
            return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
            return false;
#endif
    }

    return false;
}

bool matchesLibrary (Method method)
{
    return isAvailable (method) && agreesWithLibrary (method);
}

Method chosenMethod() noexcept
{
    return chosen;
}

void sinOf (Method method, const float* in, float* out, int numValues) noexcept
{
    switch (method)
    {
#if K715_CAN_DISPATCH_FMA
        case Method::fourLanesFused:
            fourLanesFused (in, out, numValues);
            return;
#endif
        case Method::library:
        default:
            for (int i = 0; i < numValues; ++i)
                out[i] = std::sin (in[i]);
            return;
    }
}

void sinOf (const float* in, float* out, int numValues) noexcept
{
    sinOf (chosen, in, out, numValues);
}
} // namespace sine_lanes
