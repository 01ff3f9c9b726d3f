#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace float_bits
{
    /** The largest magnitude among the values, as float bits: ordered as the magnitudes are,
        infinity above every finite value and NaN above infinity. 0 for no values. */
    [[gnu::always_inline]] inline std::uint32_t largestMagnitude (const float* values, int numValues) noexcept
    {
        std::uint32_t largest = 0;

        for (int i = 0; i < numValues; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, values + i, sizeof (bits));
            largest = std::max (largest, bits & 0x7FFFFFFFu);
        }

        return largest;
    }
} // namespace float_bits
