// The vector sines against the C library's sinf, bit for bit.

#include "dsp/SineLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
    using sine_lanes::Method;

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

    const char* nameOf (Method method)
    {
        return method == Method::library ? "library" : "fourLanesFused";
    }

    /** The number of values whose sine differs from std::sin's (NaN for NaN counts as equal),
        the first few reported as failures when asked. */
    int countDifferences (Method method, const std::vector<float>& inputs, bool reportDifferences = true)
    {
        std::vector<float> sines (inputs.size());
        sine_lanes::sinOf (method, inputs.data(), sines.data(), (int) inputs.size());
        auto differences = 0;

        for (size_t i = 0; i < inputs.size(); ++i)
        {
            const auto expected = std::sin (inputs[i]);
            const auto same = std::isnan (expected) ? std::isnan (sines[i]) : toBits (expected) == toBits (sines[i]);

            if (! same && differences++ < 3 && reportDifferences)
                ADD_FAILURE() << nameOf (method) << ": sin (" << std::hexfloat << inputs[i] << ") = " << sines[i]
                              << ", the library gives " << expected;
        }

        return differences;
    }

    /** std::sin of a value the compiler cannot see, so that it is not worked out at compile time
        (where the compiler's own, correctly rounded sine would answer). */
    float librarySin (float x)
    {
        const volatile float input = x;
        return std::sin ((float) input);
    }

    /** The steps of GNU libc's sinf below 120, one lane of the vector form, with or without
        fused multiply-adds. */
    template <bool fused>
    float stepsOfSinf (float y)
    {
        const auto multiplyAdd = [] (double a, double b, double c) {
            if constexpr (fused)
                return std::fma (a, b, c);

            const volatile double product = a * b; // rounded: never fused into the add
            return product + c;
        };

        if (std::abs (y) < 0x1p-12f)
            return y;

        const auto n = ((int) ((double) y * 0x1.45F306DC9C883p+23) + 0x800000) >> 24;
        const auto x = multiplyAdd (-(double) n, 0x1.921FB54442D18p0, (double) y);
        const auto x2 = x * x;
        double result;

        if ((n & 1) == 0)
        {
            const auto x3 = x * x2;
            result = multiplyAdd (x3 * x2, multiplyAdd (x2, -0x1.994eb3774cf24p-13, 0x1.1107605230bc4p-7),
                                  multiplyAdd (x3, -0x1.555545995a603p-3, x));
        }
        else
        {
            const auto x4 = x2 * x2;
            result = multiplyAdd (x4 * x2, multiplyAdd (x2, 0x1.99343027bf8c3p-16, -0x1.6c087e89a359dp-10),
                                  multiplyAdd (x4, 0x1.55553e1068f19p-5, multiplyAdd (x2, -0x1.ffffffd0c621cp-2, 1.0)));
        }

        return (float) ((n & 2) != 0 ? -result : result);
    }

    std::vector<Method> availableMethods()
    {
        std::vector<Method> methods;

        for (const auto method : { Method::library, Method::fourLanesFused })
            if (sine_lanes::isAvailable (method))
                methods.push_back (method);

        return methods;
    }

    /** Every 61st float of each sign, from 0 to 2^8 (past the vector forms' range of 120). */
    std::vector<float> strideOfFloats()
    {
        std::vector<float> inputs;

        for (std::uint32_t bits = 0; bits < toBits (256.0f); bits += 61)
        {
            inputs.push_back (fromBits (bits));
            inputs.push_back (fromBits (bits | 0x80000000u));
        }

        return inputs;
    }

    std::vector<float> edgeValues()
    {
        const auto below = [] (float x) { return std::nextafter (x, 0.0f); };
        const auto above = [] (float x) { return std::nextafter (x, std::numeric_limits<float>::infinity()); };
        const auto pi = 3.14159265f;
        std::vector<float> inputs;

        for (const auto x : { 0.0f, std::numeric_limits<float>::denorm_min(), 1.0e-39f, std::numeric_limits<float>::min(),
                              0x1p-12f, below (0x1p-12f), above (0x1p-12f), 0.75f, below (0.75f), above (0.75f),
                              pi / 4.0f, pi / 2.0f, pi, 1.5f * pi, 2.0f * pi, 6.0f * pi / 4.0f, 37.0f * pi,
                              120.0f, below (120.0f), above (120.0f), 1.0e6f, 3.0e9f, std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
        {
            inputs.push_back (x);
            inputs.push_back (-x);
        }

        return inputs;
    }
} // namespace

TEST (SineLanes, EveryMethodGivesTheLibrarysSinesOverAStrideOfFloatsAndTheEdges)
{
    const auto stride = strideOfFloats();
    const auto edges = edgeValues();

    for (const auto method : availableMethods())
    {
        SCOPED_TRACE (nameOf (method));

        if (sine_lanes::matchesLibrary (method))
        {
            EXPECT_EQ (countDifferences (method, stride), 0);
            EXPECT_EQ (countDifferences (method, edges), 0);
        }
        else
        {
            // The library is the unfused build, which differs from the fused one on 12 floats.
            EXPECT_LE (countDifferences (method, stride, false) + countDifferences (method, edges, false), 12);
        }
    }
}

TEST (SineLanes, AnyCountAndInPlace)
{
    // Counts that leave 0 to 3 values past the last whole group; in place and out of place.
    for (int count = 0; count <= 11; ++count)
    {
        std::vector<float> inputs;

        for (int i = 0; i < count; ++i)
            inputs.push_back (0.3f * (float) i - 1.7f + (i == 5 ? 200.0f : 0.0f)); // one past the range

        std::vector<float> outOfPlace (inputs.size() + 1, -7.0f);
        auto inPlace = inputs;
        sine_lanes::sinOf (inputs.data(), outOfPlace.data(), count);
        sine_lanes::sinOf (inPlace.data(), inPlace.data(), count);

        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ (toBits (outOfPlace[(size_t) i]), toBits (std::sin (inputs[(size_t) i]))) << count << " values, index " << i;
            EXPECT_EQ (toBits (inPlace[(size_t) i]), toBits (outOfPlace[(size_t) i]));
        }

        EXPECT_EQ (outOfPlace.back(), -7.0f) << "wrote past " << count << " values";
    }
}

TEST (SineLanes, TheChosenMethodMatchesTheLibraryAndTheCalibrationTellsTheBuildsApart)
{
    const auto chosen = sine_lanes::chosenMethod();
    EXPECT_TRUE (sine_lanes::matchesLibrary (chosen)) << nameOf (chosen);

    // The calibration's first inputs, on which the steps of the library's sinf give other floats
    // with fused multiply-adds than without: so a library of the other build fails it.
    for (const auto x : { 0x1.ab6152p+5f, -0x1.d0f4aap+6f })
        EXPECT_NE (toBits (stepsOfSinf<true> (x)), toBits (stepsOfSinf<false> (x))) << std::hexfloat << x;

#if defined(__GLIBC__) && (defined(__x86_64__) || defined(_M_X64))
    // On x86-64 with AVX2 and fused multiply-add, GNU libc runs the fused build of sinf.
    if (sine_lanes::isAvailable (Method::fourLanesFused))
    {
        EXPECT_EQ (chosen, Method::fourLanesFused);

        for (const auto x : { 0x1.ab6152p+5f, -0x1.d0f4aap+6f, 0.3f, -1.7f, 2.9f, 100.0f })
            EXPECT_EQ (toBits (librarySin (x)), toBits (stepsOfSinf<true> (x))) << std::hexfloat << x;
    }
#endif
}

TEST (SineLanes, ArraysWhollyBelowTheFastPathsBoundsGiveTheLibrarysSines)
{
    // Arrays whose every value lies below 2^-12 (their own sines), or below 0.75 with some below
    // 2^-12 among them, or one value past 0.75 that sends the array down the general path.
    struct Case { const char* name; float scale; float outlier; };
    const Case cases[] { { "below 2^-12", 0x1p-13f, 0.0f }, { "below 0.75", 0.7f, 1.0e-5f }, { "one past 0.75", 0.7f, 0.76f } };
    std::mt19937 random (12);
    std::uniform_real_distribution<float> spread (-1.0f, 1.0f);

    for (const auto& c : cases)
        for (const int count : { 1, 7, 64, 129 })
        {
            SCOPED_TRACE (std::string (c.name) + ", " + std::to_string (count) + " values");
            std::vector<float> inputs ((size_t) count);

            for (auto& value : inputs)
                value = c.scale * spread (random);

            inputs[(size_t) count / 2] = c.outlier;

            std::vector<float> outOfPlace (inputs.size());
            auto inPlace = inputs;
            sine_lanes::sinOf (inputs.data(), outOfPlace.data(), count);
            sine_lanes::sinOf (inPlace.data(), inPlace.data(), count);

            for (size_t i = 0; i < inputs.size(); ++i)
            {
                EXPECT_EQ (toBits (outOfPlace[i]), toBits (std::sin (inputs[i]))) << std::hexfloat << inputs[i];
                EXPECT_EQ (toBits (inPlace[i]), toBits (outOfPlace[i]));
            }
        }
}
