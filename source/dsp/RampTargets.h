#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <limits>

namespace smacore
{
    /** True when two values differ by at most the smallest normal value of their type, or by at
        most its epsilon times the larger magnitude. Non-finite values must match exactly. */
    template <typename FloatType>
    bool isApproximatelyEqual (FloatType a, FloatType b) noexcept
    {
        if (! (std::isfinite (a) && std::isfinite (b)))
            return a == b;

        const auto difference = std::abs (a - b);
        return difference <= std::numeric_limits<FloatType>::min()
            || difference <= std::numeric_limits<FloatType>::epsilon() * std::max (std::abs (a), std::abs (b));
    }

    /** Gives a ramp a new target: a value approximately equal to the current target changes
        nothing; a ramp of no length takes the value at once; otherwise the ramp restarts from its
        current value over its full length. */
    template <typename FloatType>
    void setRampTarget (juce::SmoothedValue<FloatType, juce::ValueSmoothingTypes::Linear>& ramp, FloatType newTarget) noexcept
    {
        if (isApproximatelyEqual (newTarget, ramp.getTargetValue()))
            return;

        ramp.setTargetValue (newTarget);
    }
} // namespace smacore
