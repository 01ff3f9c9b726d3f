// The saturation stages' sine against the C library's sinf and the double-precision sine.

#include "dsp/FastSine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <vector>

namespace
{
    float fromBits (std::uint32_t bits)
    {
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    std::uint32_t toBits (float value)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    struct Errors
    {
        double fast = 0.0, library = 0.0;
    };

    /** Largest distances from the double-precision sine, of fast_sine::sin and of sinf, over the
        floats from low up to (not including) high, both signs, every stride-th one. */
    Errors largestErrors (float low, float high, std::uint32_t stride)
    {
        Errors errors;

        for (auto bits = toBits (low); bits < toBits (high); bits += stride)
        {
            for (const auto x : { fromBits (bits), -fromBits (bits) })
            {
                const auto exact = std::sin ((double) x);
                errors.fast = std::max (errors.fast, std::abs ((double) fast_sine::sin (x) - exact));
                errors.library = std::max (errors.library, std::abs ((double) std::sin (x) - exact));
            }
        }

        return errors;
    }
} // namespace

TEST (FastSine, IsAtLeastAsAccurateAsTheLibrarySinfOverTheRangeTheShapersUse)
{
    // The second and third shapers see arguments in [-1.1, 1.9]; the first sees the drive, which
    // stays within a few units. Every float of [0.5, 4) is checked (the largest errors lie
    // there), a sample of the rest.
    struct Range { float low, high; std::uint32_t stride; };
    const Range ranges[] { { 0.5f, 4.0f, 1 }, { 1.0e-6f, 0.5f, 61 }, { 4.0f, 64.0f, 7 }, { 64.0f, 1.0e4f, 1009 } };

    for (const auto& range : ranges)
    {
        SCOPED_TRACE (testing::Message() << "[" << range.low << ", " << range.high << ")");
        const auto errors = largestErrors (range.low, range.high, range.stride);
        std::cout << "  |x| in [" << range.low << ", " << range.high << "): largest error " << errors.fast
                  << " (sinf " << errors.library << ")\n";

        EXPECT_LE (errors.fast, errors.library);
        EXPECT_GT (errors.fast, 0.0); // single-precision rounding shows
    }
}

TEST (FastSine, NonFiniteArgumentsGiveNotANumberAndZeroGivesZero)
{
    EXPECT_TRUE (std::isnan (fast_sine::sin (std::numeric_limits<float>::infinity())));
    EXPECT_TRUE (std::isnan (fast_sine::sin (-std::numeric_limits<float>::infinity())));
    EXPECT_TRUE (std::isnan (fast_sine::sin (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ (fast_sine::sin (0.0f), 0.0f);
}

#if K715_HAS_SSE2
TEST (FastSine, TheFourLaneFormGivesEveryLaneTheScalarResult)
{
    std::vector<float> arguments { 0.0f, 1.0e-30f, 0.1f, -0.1f, 0.5f, 1.5707964f, -1.5707964f, 3.1415927f, 2.35625625f,
                                   -1.1f, 1.9f, 63.9f, -64.0f, 64.5f, 1.0e6f, -3.0e7f,
                                   std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };

    for (int i = 0; i < 4000; ++i)
        arguments.push_back (-8.0f + 0.004f * (float) i);

    while (arguments.size() % 4 != 0)
        arguments.push_back (0.25f);

    for (size_t i = 0; i < arguments.size(); i += 4)
    {
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, fast_sine::sinOfQuad (_mm_loadu_ps (arguments.data() + i)));

        for (size_t lane = 0; lane < 4; ++lane)
        {
            SCOPED_TRACE (arguments[i + lane]);
            const auto scalar = fast_sine::sin (arguments[i + lane]);

            if (std::isnan (scalar))
                EXPECT_TRUE (std::isnan (lanes[lane]));
            else
                EXPECT_EQ (lanes[lane], scalar);
        }
    }
}
#endif
