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

TEST (FastSine, TheBatchFormGivesEveryLaneTheScalarResult)
{
    // On a processor with AVX2 this runs the four-wide path, elsewhere the SSE2 one.
    std::vector<float> arguments;

    for (auto bits = toBits (0.5f); bits < toBits (4.0f); bits += 13)
        for (const auto x : { fromBits (bits), -fromBits (bits) })
            arguments.push_back (x);

    for (const auto x : { 0.0f, 64.5f, -1.0e6f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 1.0e-30f })
        arguments.push_back (x);

    arguments.resize ((arguments.size() + fast_sine::maxLanes - 1) / fast_sine::maxLanes * fast_sine::maxLanes, 0.75f);
    std::vector<float> sines (arguments.size());

    for (size_t start = 0; start < arguments.size(); start += fast_sine::maxLanes)
        fast_sine::sinOfLanes (arguments.data() + start, sines.data() + start, fast_sine::maxLanes);

    size_t numDifferent = 0;

    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const auto scalar = fast_sine::sin (arguments[i]);
        numDifferent += std::isnan (scalar) ? (std::isnan (sines[i]) ? 0u : 1u) : (sines[i] == scalar ? 0u : 1u);
    }

    EXPECT_EQ (numDifferent, 0u);
}
